/*
 * Checks when a renderer counts as seen and which callbacks its object then gets. The fixture puts
 * one camera and one sprite in a headless engine, and a component on the sprite's object writes
 * each callback down as a word. The tests move or switch things, step the engine and compare the
 * whole list, so an extra, missing or misplaced callback fails as well.
 */
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "support/EngineHarness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace updraft;
using updraft::test::EngineHarness;

namespace {

struct VisibilityLog : Component {
    std::vector<std::string> calls;
    void onBecameVisible() override { calls.push_back("visible"); }
    void onBecameInvisible() override { calls.push_back("invisible"); }
};

// Headless (no display): visibility is kept all the same.
struct Visibility : ::testing::Test {
    EngineHarness h;
    Camera* camera = nullptr;
    GameObject* thing = nullptr;
    SpriteRenderer* sprite = nullptr;
    VisibilityLog* log = nullptr;

    void SetUp() override {
        Input::setScreenSize({540, 960});
        camera = &h.object("Camera").addComponent<Camera>();
        // The half width follows from the screen's shape: 8 * 540 / 960 = 4.5.
        camera->setOrthographicSize(8); // sees x -4.5..4.5, y -8..8
        thing = &h.object("Thing");
        sprite = &thing->addComponent<SpriteRenderer>(Sprite::of(Texture::white(), 4)); // one unit square
        log = &thing->addComponent<VisibilityLog>();
    }
    void moveTo(float x) {
        thing->transform().setPosition({x, 0, 0});
        h.step();
    }
};

TEST_F(Visibility, callbacksFireOnceAtEachEdgeOfTheView) {
    h.step(2);
    EXPECT_EQ(log->calls, (std::vector<std::string>{"visible"}));
    // The square reaches 0.5 to each side of its centre, so its left edge is at 4.4 here, inside
    // 4.5, and at 4.6 after the next move, outside.
    moveTo(4.9f); // still overlapping the edge by 0.1
    moveTo(5.1f);
    moveTo(6);
    EXPECT_EQ(log->calls, (std::vector<std::string>{"visible", "invisible"}));
    EXPECT_FALSE(sprite->isVisible());
    moveTo(0);
    EXPECT_EQ(log->calls, (std::vector<std::string>{"visible", "invisible", "visible"}));
}

TEST_F(Visibility, aSecondCameraKeepsItVisibleAndLosingEveryCameraHidesIt) {
    auto& other = h.object("Far Camera");
    // This view covers x 15.5 to 24.5, apart from the first camera's, so at 20 only this camera
    // sees the square.
    other.transform().setPosition({20, 0, -10});
    other.addComponent<Camera>().setOrthographicSize(8);
    h.step();
    moveTo(20);
    EXPECT_EQ(log->calls, (std::vector<std::string>{"visible"})) << "seen by the second camera all along";
    other.setActive(false);
    h.step();
    EXPECT_EQ(log->calls, (std::vector<std::string>{"visible", "invisible"}));
}

TEST_F(Visibility, disablingTheRendererHidesItAndAnInactiveObjectIsSeenAfreshOnReturn) {
    h.step();
    sprite->setEnabled(false);
    // There is no step before this check, so the callback has to come from within setEnabled.
    EXPECT_EQ(log->calls, (std::vector<std::string>{"visible", "invisible"}));
    sprite->setEnabled(true);
    h.step();
    thing->setActive(false);
    h.step();
    thing->setActive(true);
    h.step();
    // Deactivating the object adds no "invisible", which is why two "visible" stand in a row.
    EXPECT_EQ(log->calls, (std::vector<std::string>{"visible", "invisible", "visible", "visible"}));
}

TEST_F(Visibility, createdOutsideTheViewItIsNeverToldItIsInvisible) {
    auto& far = h.object("Far");
    far.transform().setPosition({50, 0, 0});
    far.addComponent<SpriteRenderer>(Sprite::of(Texture::white(), 4));
    auto& farLog = far.addComponent<VisibilityLog>();
    h.step(3);
    EXPECT_TRUE(farLog.calls.empty());
}

} // namespace
