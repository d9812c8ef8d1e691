#pragma once

#include "platform/core/Component.h"

#include <memory>

namespace updraft {

class Material;

// A test component: steps a material from red to blue in eleven colours, one every 0.1 s of
// game time, and ends blue.
class ColorController : public Component {
public:
    float colorChangerValue = 0;
    std::shared_ptr<Material> colorMat;

    void start() override;
};

} // namespace updraft
