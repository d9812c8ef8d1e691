/*
 * Builds a playable run from bare components, so that a test can drive the balloon and the run
 * controller without loading a scene. The member initialisers do most of the work in declaration
 * order: the harness, the camera, the balloon, then the controller that is wired to them. The
 * constructor body fills in the tuning afterwards, before any frame is stepped. A test either
 * steps the harness itself or calls startRun to reach a run in play.
 */
#pragma once

#include "course/LevelDesign.h"
#include "course/PartsManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/RigidBody2D.h"
#include "platform/render/Camera.h"
#include "run/AchievementManager.h"
#include "run/Balloon.h"
#include "run/CameraMovement.h"
#include "run/GameManager.h"
#include "support/EngineHarness.h"

namespace updraft::test {

// A small "Game3": a camera, a balloon with its body and glows, and the run controller with
// one level of tuning. Built in the constructor, started by the first step.
struct RunFixture {
    static constexpr float balloonSpeed = 2.0f;
    static constexpr float maxVelocity = 0.6f;
    static constexpr float glowSpeed = 10.0f;
    static constexpr float maxGlowSize = 1.0f;

    // Must stay the first member: the initialisers below create game objects, and they run in
    // declaration order.
    EngineHarness h;
    LevelDesign design;
    GameObject& cameraObject = makeCamera();
    Camera& camera = *cameraObject.getComponent<Camera>();
    CameraMovement& cameraMovement = *cameraObject.getComponent<CameraMovement>();
    GameObject& balloonObject = makeBalloon();
    Balloon& balloon = *balloonObject.getComponent<Balloon>();
    RigidBody2D& body = *balloonObject.getComponent<RigidBody2D>();
    GameObject& gameObject = GameObject::create("GameManager");
    achievementManager& achievements = gameObject.addComponent<achievementManager>();
    PartsManager& parts = gameObject.addComponent<PartsManager>();
    // Must stay last, since makeGame reads parts, achievements, balloon and cameraMovement, which
    // have to be bound by then.
    GameManager& game = makeGame();

    RunFixture() {
        Level level;
        level.rowCount = 10;
        level.balloonSpeed = balloonSpeed;
        level.maxVelocity = maxVelocity;
        level.glowSpeed = glowSpeed;
        level.maxGlowSize = maxGlowSize;
        // The same single level goes to the design and to the parts manager, so both give the same
        // tuning.
        design.levels = {level};
        parts.levelDesignInfo = &design;
        parts.levels = design.levels;
    }

    static GameObject& makeCamera() {
        // The centre of this screen is {270, 480}, the point startRun presses.
        Input::setScreenSize({540, 960});
        auto& object = GameObject::create("Main Camera");
        object.setTag("MainCamera");
        object.transform().setPosition({0, 3, -10});
        object.addComponent<Camera>().setOrthographicSize(5);
        object.addComponent<CameraMovement>();
        return object;
    }

    static GameObject& makeBalloon() {
        auto& object = GameObject::create("Balloon");
        object.setTag("Player");
        auto& rb = object.addComponent<RigidBody2D>();
        rb.setGravityScale(0.5f);
        object.addComponent<CircleCollider2D>(0.5f);
        auto& b = object.addComponent<Balloon>();
        // Both glows are children of the balloon, so they move with it.
        b.bigGlow = &GameObject::create("BigGlow", &object.transform());
        b.bigGlow->transform().setLocalScale({1, 1, 1});
        b.smallGlow = &GameObject::create("SmallGlow", &object.transform());
        b.smallGlow->transform().setLocalScale({0.5f, 0.5f, 0.5f});
        return object;
    }

    GameManager& makeGame() {
        auto& g = gameObject.addComponent<GameManager>();
        g.partsManager = &parts;
        g.achievements = &achievements;
        g.balloon = &balloon;
        g.cameraScript = &cameraMovement;
        return g;
    }

    // Computed from the level's speed and the balloon's own factor, so expected values follow a
    // change to either.
    float step() const { return balloonSpeed * Balloon::velocityStepFactor; }

    // Arms with the play button and starts with the touch that follows, then lets go: the run
    // is playing, the pointer is up and the balloon coasts when this returns.
    void startRun() {
        // One frame first, so the components have started before the button is used.
        h.step(1);
        game.playButton();
        // With the counter at n, the press falls in frame n+1 and the release in n+2, exactly the
        // two frames stepped next.
        h.input().pressAtFrame(h.frame() + 1, {270, 480});
        h.input().releaseAtFrame(h.frame() + 2);
        h.step(2);
        // Drops the velocity left by the short touch, so tests begin from zero.
        balloon.velocity = 0;
    }
};

} // namespace updraft::test
