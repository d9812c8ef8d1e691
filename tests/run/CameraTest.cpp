#include "RunFixture.h"

#include "boot/PersistentObjects.h"
#include "platform/physics/BoxCollider2D.h"
#include "player/DataManager.h"
#include "run/CanvasScript.h"
#include "run/DeathZone.h"

#include <gtest/gtest.h>

using namespace updraft;

namespace {

TEST(CameraRatio, tabletScreensSeeAFifthMoreThanTheScenesOwnView) {
    struct Case {
        float width, height;
        bool tablet;
        const char* why;
    };
    for (Case c : {Case{1080, 1440, true, "4:3, ratio 1.333"}, Case{1536, 2048, true, "the same ratio, more pixels"},
                   Case{1080, 1920, false, "9:16 keeps the scene's size"},
                   Case{1000, 1300, false, "ratio 1.2999999523 in single precision is not above 1.3"},
                   Case{1000, 1400, true, "ratio 1.3999999762 is below 1.4"}}) {
        for (float sceneSize : {5.0f, 9.6f}) {
            test::EngineHarness h;
            Input::setScreenSize({c.width, c.height});
            auto& object = GameObject::create("Main Camera");
            auto& camera = object.addComponent<Camera>();
            camera.setOrthographicSize(sceneSize);
            auto& movement = object.addComponent<CameraMovement>();
            h.step(1);
            float expected = c.tablet ? sceneSize * 1.2f : sceneSize;
            EXPECT_FLOAT_EQ(camera.orthographicSize(), expected) << c.why << ", scene size " << sceneSize;
            movement.fitToScreen(); // as the run controller's start may call it too
            EXPECT_FLOAT_EQ(camera.orthographicSize(), expected) << "fitting twice does not grow the view";
        }
    }
}

struct CameraFollow : ::testing::Test, test::RunFixture {};

TEST_F(CameraFollow, glidesAlongTheLineThenFollowsUpwardsOnly) {
    cameraObject.transform().setPosition({0, 0, -10});
    balloonObject.transform().setPosition({0, 10, 0});
    body.setGravityScale(0);
    cameraMovement.offset = {0, 2, 0};
    startRun();
    // 40 units a second along the 3D line: the height rises by the matching share of a step.
    float y0 = cameraObject.transform().position().y;
    h.step(1);
    float dy = cameraObject.transform().position().y - y0;
    float distance = (Vec3{0, 10, 0} - Vec3{0, y0, -10}).length();
    EXPECT_NEAR(dy, 40.0f / 60.0f * ((10 - y0) / distance), 1e-3f);
    EXPECT_FLOAT_EQ(cameraObject.transform().position().z, -10);
    // With the depth between them the glide only closes in; once the balloon is at or below the
    // camera's height, the camera follows.
    h.step(30);
    EXPECT_FALSE(cameraMovement.shouldFollow);
    EXPECT_GT(cameraObject.transform().position().y, 5);
    EXPECT_LT(cameraObject.transform().position().y, 10);
    balloonObject.transform().setPosition({0, cameraObject.transform().position().y - 0.5f, 0});
    h.step(1);
    ASSERT_TRUE(cameraMovement.shouldFollow);
    balloonObject.transform().setPosition({0, 15, 0});
    h.step(1);
    EXPECT_FLOAT_EQ(cameraObject.transform().position().y, 15 + 2);
    balloonObject.transform().setPosition({0, 12, 0});
    h.step(1);
    EXPECT_FLOAT_EQ(cameraObject.transform().position().y, 17) << "never down while following";
}

TEST_F(CameraFollow, sinkingIntoTheDeathZoneEndsTheRun) {
    PersistentObjects::ensure(); // the gem balance the game over credits, as at boot
    auto& zone = GameObject::create("DeathZone");
    zone.transform().setPosition({0, -1.2f, 0});
    zone.addComponent<BoxCollider2D>(Vec2{20, 1}).setTrigger(true);
    zone.addComponent<DeathZone>();
    startRun();
    // At velocity 0 only one step of gravity acts between steps: a slow drift downwards.
    game.gems = 5;
    ASSERT_TRUE(h.stepUntil([&] { return balloon.dead; }, 3000)) << "the balloon drifts down under gravity";
    EXPECT_FALSE(game.play);
    EXPECT_EQ(DataManager::Deserialize().currency, 5);
    // The shake carries the zone off the dead balloon and back: still one game over.
    Vec3 p = balloonObject.transform().position();
    balloonObject.transform().setPosition({p.x, p.y + 3, p.z});
    h.step(3);
    balloonObject.transform().setPosition(p);
    h.step(3);
    EXPECT_EQ(DataManager::Deserialize().currency, 5) << "the run's gems are credited once";
}

TEST_F(CameraFollow, theDeathZoneKeepsToTheBottomEdgeOfTheView) {
    PersistentObjects::ensure(); // the gem balance the game over credits, as at boot
    auto& zone = GameObject::create("DeathZone", &cameraObject.transform());
    zone.transform().setLocalPosition({0, -20, 10});
    zone.addComponent<BoxCollider2D>(Vec2{20, 2}).setTrigger(true);
    auto& deathZone = zone.addComponent<DeathZone>();
    deathZone.view = &camera;
    deathZone.centreBelowView = 1.5f;
    body.setGravityScale(5); // the game's: about a unit a second at rest
    startRun();
    EXPECT_FLOAT_EQ(zone.transform().position().y, camera.viewBounds().y - 1.5f);
    EXPECT_FLOAT_EQ(zone.transform().position().z, 0) << "the scene's depth stays";
    camera.setOrthographicSize(8);
    h.step(1);
    EXPECT_FLOAT_EQ(zone.transform().position().y, camera.viewBounds().y - 1.5f) << "a larger view, a lower zone";
    // A balloon sinking out of the larger view meets the zone just below its edge.
    ASSERT_TRUE(h.stepUntil([&] { return balloon.dead; }, 60 * 30));
    EXPECT_NEAR(balloonObject.transform().position().y, camera.viewBounds().y - 0.5f + 0.3f, 0.3f);
}

TEST_F(CameraFollow, theGameOverPanelShowsAFlashAndAQuarterSecondAfterDeathInRealTime) {
    auto& hud = GameObject::create("Canvas");
    auto& canvas = hud.addComponent<CanvasScript>();
    canvas.flickerPanel = &GameObject::create("Flash", &hud.transform());
    canvas.endPanel = &GameObject::create("GameoverPanel", &hud.transform());
    canvas.flickerPanel->setActive(false);
    canvas.endPanel->setActive(false);
    game.canvas = &canvas;
    startRun();
    balloon.die();
    EXPECT_TRUE(canvas.flickerPanel->activeSelf());
    Time::setTimeScale(0); // as after the end step: the panel must come anyway
    // Frames of 1/60 s of real time: the flash lasts 0.075 s, the panel follows 0.25 s later.
    int flashEnd = 0, panelShown = 0;
    for (int frame = 1; frame <= 40 && !panelShown; ++frame) {
        h.step(1);
        if (!flashEnd && !canvas.flickerPanel->activeSelf()) flashEnd = frame;
        if (canvas.endPanel->activeSelf()) panelShown = frame;
    }
    EXPECT_NEAR(flashEnd / 60.0, 0.075, 1.0 / 60);
    EXPECT_GE(panelShown / 60.0, 0.325);
    EXPECT_LE(panelShown / 60.0, 0.325 + 2.0 / 60);
}

} // namespace
