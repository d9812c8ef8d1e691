/*
 * Tests how an orthographic camera converts between world, screen and viewport points, and which
 * camera counts as the main one. The conversion cases run one body of checks over several screen
 * shapes, first the derived sizes, then known points, then round trips. Screen and viewport points
 * start at the bottom left with y going up. The screen size is set on Input before the camera is
 * asked for anything.
 */
#include "platform/render/Camera.h"

#include "support/EngineHarness.h"

#include <gtest/gtest.h>

using namespace updraft;
using updraft::test::EngineHarness;

namespace {

void expectNear(Vec3 actual, Vec3 expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The orthographic size is half the view's height in world units, so the half width follows from
// the screen's shape: 8 * 1080 / 1920 = 4.5 for the tall phone, at 1920 / 16 = 120 pixels per
// unit.
struct ScreenCase {
    const char* why;
    Vec2 screen;
    float size;
    Vec3 cameraAt;
    float expectedHalfWidth; // size * width / height
};

void PrintTo(const ScreenCase& c, std::ostream* out) { *out << c.why; }

class CameraConversions : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(CameraConversions, mapCornersCentreAndRoundTrips) {
    const ScreenCase& c = GetParam();
    EngineHarness h;
    Input::setScreenSize(c.screen);
    auto& object = h.object("Main Camera");
    object.setTag("MainCamera");
    object.transform().setPosition(c.cameraAt);
    auto& camera = object.addComponent<Camera>();
    camera.setOrthographicSize(c.size);

    ASSERT_EQ(Camera::main(), &camera);
    EXPECT_NEAR(camera.aspect(), c.screen.x / c.screen.y, 1e-5f) << c.why;
    EXPECT_NEAR(camera.pixelsPerUnit(), c.screen.y / (2 * c.size), 1e-3f);
    Rect view = camera.viewBounds();
    EXPECT_NEAR(view.x, c.cameraAt.x - c.expectedHalfWidth, 1e-4f);
    EXPECT_NEAR(view.y, c.cameraAt.y - c.size, 1e-4f);
    EXPECT_NEAR(view.width, 2 * c.expectedHalfWidth, 1e-4f);

    // The view's corners and centre in all three spaces; z is relative to the camera.
    expectNear(camera.worldToViewportPoint({view.x, view.y, c.cameraAt.z}), {0, 0, 0});
    // With the camera at z -10, a world point at z 0 lies 10 in front of it, so the converted z is
    // 10. The next check goes the other way and lands on z 0 again.
    expectNear(camera.worldToScreenPoint({c.cameraAt.x, c.cameraAt.y, 0}),
               {c.screen.x / 2, c.screen.y / 2, -c.cameraAt.z});
    expectNear(camera.screenToWorldPoint({c.screen.x, c.screen.y, 10}),
               {c.cameraAt.x + c.expectedHalfWidth, c.cameraAt.y + c.size, c.cameraAt.z + 10});
    expectNear(camera.viewportToWorldPoint({0.5f, 1, 0}), {c.cameraAt.x, c.cameraAt.y + c.size, c.cameraAt.z});
    expectNear(camera.screenToViewportPoint({c.screen.x / 4, c.screen.y, 0}), {0.25f, 1, 0});
    expectNear(camera.viewportToScreenPoint({0.25f, 0.75f, 0}), {c.screen.x / 4, c.screen.y * 0.75f, 0});

    Vec3 world{c.cameraAt.x + 1.25f, c.cameraAt.y - 2.5f, 3};
    expectNear(camera.screenToWorldPoint(camera.worldToScreenPoint(world)), world);
    expectNear(camera.viewportToWorldPoint(camera.worldToViewportPoint(world)), world);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, CameraConversions,
    ::testing::Values(ScreenCase{"tall phone, 9:16, the scene's size", {1080, 1920}, 8, {0, 3, -10}, 4.5f},
                      ScreenCase{"tablet, 3:4, the size the camera script forces", {1536, 2048}, 6, {0, 0, -10}, 4.5f},
                      ScreenCase{"the desktop window, camera off the origin", {540, 960}, 5, {-2, 40, -10}, 2.8125f}));

// The view is 4 units high over 1000 pixels, so a unit is 250 pixels and the 500 pixel width shows
// 2 units. The camera's centre therefore falls at x = 500 + 250 = 750, and screen x 500 is world x
// -1.
TEST(Camera, viewportLimitsTheViewToItsPartOfTheScreen) {
    EngineHarness h;
    Input::setScreenSize({1000, 1000});
    auto& camera = h.object("Camera").addComponent<Camera>();
    camera.setOrthographicSize(2);
    camera.setViewport({0.5f, 0, 0.5f, 1}); // the right half: 500 x 1000 pixels
    EXPECT_NEAR(camera.aspect(), 0.5f, 1e-6f);
    expectNear(camera.worldToScreenPoint({0, 0, 0}), {750, 500, 0});
    expectNear(camera.screenToWorldPoint({500, 0, 0}), {-1, -2, 0});
}

// An untagged camera serves as a fallback. Deactivating an object and disabling the component both
// take a camera out of the choice, and with none left the result is null, which callers have to
// expect.
TEST(Camera, mainPrefersTheTaggedCameraAndForgetsDisabledOnes) {
    EngineHarness h;
    auto& plain = h.object("Other").addComponent<Camera>();
    EXPECT_EQ(Camera::main(), &plain);
    auto& tagged = h.object("Main");
    tagged.setTag("MainCamera");
    auto& main = tagged.addComponent<Camera>();
    EXPECT_EQ(Camera::main(), &main);
    tagged.setActive(false);
    EXPECT_EQ(Camera::main(), &plain);
    plain.setEnabled(false);
    EXPECT_EQ(Camera::main(), nullptr);
}

} // namespace
