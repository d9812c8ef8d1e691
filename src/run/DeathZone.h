#pragma once

#include "platform/core/Component.h"

namespace updraft {

class Camera;

// The trigger below the view: a balloon that sinks into it ends the run.
class DeathZone : public Component {
public:
    // Scene: the view the zone hangs under, and how far its centre sits below the view's
    // bottom edge. Without a view the zone stays where the scene put it.
    Camera* view = nullptr;
    float centreBelowView = 0;

    // Before each physics step, so the zone keeps to the view's bottom edge whatever size the
    // camera took for the screen.
    void fixedUpdate() override;
    void onTriggerEnter2D(Collider2D& other) override;
};

} // namespace updraft
