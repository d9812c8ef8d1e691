#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace updraft {

class Transform;

// On the main camera: once a run starts it glides up to the balloon, then follows it upwards
// only, so the view never scrolls back down.
class CameraMovement : public Component {
public:
    static constexpr float glideSpeed = 40;

    Vec3 offset;
    bool gameStarted = false;
    Transform* m_Transform = nullptr;
    Transform* m_TargetTransform = nullptr;
    Vec3 position;
    bool shouldFollow = false;

    void start() override;
    void lateUpdate() override;
    void onCollisionEnter2D(Collision2D& collision) override;
    void startGame();
};

} // namespace updraft
