#pragma once

#include "platform/core/Component.h"

namespace updraft {

class ParticleSystem;

// A soft ring of sparks where the pointer goes down, menu and run alike; the run controller
// keeps its object under the pointer every frame (GameManager::shockwave).
class TouchRipple : public Component {
public:
    static constexpr int sparksPerTouch = 14;

    ParticleSystem* sparks = nullptr; // scene

    void update() override;
};

} // namespace updraft
