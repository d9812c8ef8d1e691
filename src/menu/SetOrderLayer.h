#pragma once

#include "platform/core/Component.h"

#include <cstdint>

namespace updraft {

// Draws the renderer on its object at `sortingOder`.
class SetOrderLayer : public Component {
public:
    int32_t sortingOder = 0;

    void start() override;
};

} // namespace updraft
