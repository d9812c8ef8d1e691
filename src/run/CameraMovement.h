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
    // Screens whose height over width lies strictly between these (tablets, about 4:3) see a
    // fifth more than the scene's own view: more width and a little more height than a phone.
    static constexpr double tabletRatioAbove = 1.3;
    static constexpr double tabletRatioBelow = 1.4;
    static constexpr float tabletSizeFactor = 6.0f / 5.0f;

    Vec3 offset;
    bool gameStarted = false;
    Transform* m_Transform = nullptr;
    Transform* m_TargetTransform = nullptr;
    Vec3 position;
    bool shouldFollow = false;

    // Sets the camera's size for the screen from the size the scene gave it. Safe to call again:
    // the scene's size is read once. The start calls it; so does the run controller, whose
    // wrap limits depend on the size and whose start may come first.
    void fitToScreen();

    void start() override;
    void lateUpdate() override;
    void onCollisionEnter2D(Collision2D& collision) override;
    void startGame();

private:
    float sceneOrthographicSize = 0; // 0 until fitToScreen has read it
};

} // namespace updraft
