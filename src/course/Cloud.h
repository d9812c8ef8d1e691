#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace updraft {

// A cloud that follows a share of the balloon's vertical speed while a run is on, so it
// drifts past more slowly than the course: a layer of depth.
class Cloud : public Component {
public:
    float speed = 0;   // scene: share of the balloon's vertical velocity the cloud follows
    Vec3 initPosition; // local position when it started

    void start() override;
    void update() override;
    // Back to where it started (local).
    void reset();
};

} // namespace updraft
