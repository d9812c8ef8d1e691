#pragma once

#include "platform/core/Component.h"

namespace updraft {

class RectTransform;

// Insets its rectangle by `padding`'s offsets, with their heights turned over.
class PanelScaler : public Component {
public:
    RectTransform* padding = nullptr;

    void start() override;
};

} // namespace updraft
