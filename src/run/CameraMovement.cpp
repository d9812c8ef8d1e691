/*
 * Sizes the view for the screen and moves the camera with the balloon. Nothing moves until
 * startGame has found the balloon; lateUpdate then glides to its height and, once there, switches
 * for good to following its climb.
 */
#include "CameraMovement.h"

#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/render/Camera.h"
#include "run/Balloon.h"
#include "run/GameManager.h"

#include <cmath>

namespace updraft {

void CameraMovement::fitToScreen() {
    Camera* camera = gameObject().getComponent<Camera>();
    if (!camera) camera = Camera::main();
    if (!camera) return;
    // Scaling from the stored size keeps repeated calls from adding up: a scene size of 5 gives 6
    // on a tablet each time, not 7.2 on the second call.
    if (sceneOrthographicSize <= 0) sceneOrthographicSize = camera->orthographicSize();
    Vec2 screen = Input::screenSize();
    float ratio = screen.y / screen.x;
    // The single-precision ratio is compared with double-precision bounds on purpose.
    bool tablet = static_cast<double>(ratio) > tabletRatioAbove && static_cast<double>(ratio) < tabletRatioBelow;
    camera->setOrthographicSize(tablet ? sceneOrthographicSize * tabletSizeFactor : sceneOrthographicSize);
}

void CameraMovement::start() {
    Vec2 screen = Input::screenSize();
    logLine("screen ratio " + std::to_string(screen.y / screen.x));
    fitToScreen();
}

void CameraMovement::startGame() {
    gameStarted = true;
    position = {0, 0, 0};
    m_Transform = &transform();
    GameManager* game = GameManager::Instance;
    // Without a balloon this stays null and lateUpdate leaves the camera where it is.
    m_TargetTransform = game && game->balloon ? &game->balloon->transform() : nullptr;
}

void CameraMovement::lateUpdate() {
    if (!gameStarted || !m_Transform || !m_TargetTransform) return;
    Vec3 camera = m_Transform->position();
    Vec3 target = m_TargetTransform->position();
    if (!shouldFollow) {
        // Along the straight 3D line, so the height step is the matching share of the full step.
        Vec3 toTarget = target - camera;
        float distance = toTarget.length();
        float maxStep = glideSpeed * static_cast<float>(Time::deltaTime());
        // With the balloon 10 up and 10 away in depth the distance is about 14.1; a 0.02 s frame
        // allows 0.8 of it, so the camera rises about 0.57.
        Vec3 moved = distance <= maxStep || distance == 0 ? target : camera + toTarget * (maxStep / distance);
        position = {camera.x, moved.y, camera.z};
        m_Transform->setPosition(position);
        if (target.y <= position.y) shouldFollow = true;
        return;
    }
    // A falling balloon fails this test, so the camera holds its height.
    if (target.y > camera.y) {
        position = {camera.x, target.y + offset.y, camera.z};
        m_Transform->setPosition(position);
    }
}

void CameraMovement::onCollisionEnter2D(Collision2D&) { logLine("camera"); }

} // namespace updraft
