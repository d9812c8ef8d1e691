#pragma once

#include "platform/core/Component.h"

namespace updraft {

class RectTransform;

// Makes its rectangle as tall as `child` is wide, once the layout has been computed.
class MenuResize : public Component {
public:
    float size = 0; // the rectangle's own height before the change
    RectTransform* child = nullptr;

    void start() override;
};
} // namespace updraft
