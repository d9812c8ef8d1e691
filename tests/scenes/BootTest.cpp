/*
 * Draws the boot scene's first frame off screen at three phone shapes and checks both its layout
 * and its pixels. Each named part is reduced to an upright box, which must lie inside the screen
 * and clear of the parts before it. The same boxes then tell the test where to read pixels, so the
 * colour checks follow the layout. This relies on interface corners and display pixels sharing one
 * coordinate system, with y growing upwards.
 */
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Settings.h"
#include "platform/ui/RectTransform.h"
#include "scenes/Scenes.h"
#include "support/EngineHarness.h"
#include "support/OffscreenDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

using namespace updraft;
using updraft::test::EngineHarness;
using updraft::test::nearColor;
using updraft::test::OffscreenDisplay;

namespace {

struct ScreenBox {
    float left, bottom, right, top;
    bool overlaps(const ScreenBox& other) const {
        // The comparisons are strict, so boxes that only touch do not overlap: one from 0 to 10
        // and one from 10 to 20 are clear of each other.
        return left < other.right && other.left < right && bottom < other.top && other.bottom < top;
    }
};

ScreenBox boxOf(Engine& engine, const char* name) {
    GameObject* object = engine.find(name);
    // Throws with the name, so a renamed part gives a readable failure and not a null access.
    if (!object) throw std::runtime_error(std::string("no ") + name);
    auto corners = object->getComponent<RectTransform>()->worldCorners();
    // Starts from a real corner, not from zeros, which would stretch a box that lies away from the
    // origin.
    ScreenBox box{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
    for (Vec2 c : corners) {
        box.left = std::min(box.left, c.x);
        box.right = std::max(box.right, c.x);
        box.bottom = std::min(box.bottom, c.y);
        box.top = std::max(box.top, c.y);
    }
    return box;
}

struct Screen {
    const char* why;
    int width, height;
};

// GoogleTest finds this by its name and uses it to print the parameter; otherwise a failure would
// show the raw bytes of the struct.
void PrintTo(const Screen& screen, std::ostream* out) { *out << screen.why; }

class BootScreen : public ::testing::TestWithParam<Screen> {
protected:
    void SetUp() override { registerGameContent(); }
};

// The first frame already shows the splash whole, and nothing on it overlaps, on the tallest,
// the reference and the shortest phone screens (at half their pixels, for speed).
TEST_P(BootScreen, theFirstFrameShowsTheWholeSplash) {
    const Screen screen = GetParam();
    EngineHarness h("Boot");
    // A backend that refuses at once: the splash's wait ends a few frames later, not in the first.
    Settings::instance().set("backend_url", "http://127.0.0.1:9/");
    // Made before the step, so that the very first frame is drawn into it.
    OffscreenDisplay display{screen.width, screen.height};
    h.step();
    Engine& engine = h.engine();
    ASSERT_EQ(SceneManager::activeScene().name(), "Boot");

    const char* parts[] = {"Title", "Tagline", "Balloon", "LoadingBar", "Loading"};
    std::vector<ScreenBox> boxes;
    for (const char* part : parts) {
        ScreenBox box = boxOf(engine, part);
        SCOPED_TRACE(part);
        EXPECT_GE(box.left, 0);
        EXPECT_GE(box.bottom, 0);
        EXPECT_LE(box.right, screen.width);
        EXPECT_LE(box.top, screen.height);
        // Comparing with the earlier boxes is enough to cover each pair once: five parts make ten
        // pairs.
        for (size_t i = 0; i < boxes.size(); ++i) EXPECT_FALSE(box.overlaps(boxes[i])) << "with " << parts[i];
        boxes.push_back(box);
    }

    EXPECT_FALSE(nearColor(display.pixel(2, screen.height - 3), Color::black(), 0.2f)) << "the sky, not a blank";
    // The indexes follow the order of parts: 0 is the title and 3 the loading bar.
    const ScreenBox title = boxes[0];
    auto titleRow = static_cast<int>((title.bottom + title.top) / 2);
    int white = 0;
    // Each match adds 1. On a width of 540 more than 67 white pixels are needed along the middle
    // of the title.
    for (int x = 0; x < screen.width; ++x) white += nearColor(display.pixel(x, titleRow), Color::white(), 0.05f);
    EXPECT_GT(white, screen.width / 8) << "the title's letters";
    const ScreenBox bar = boxes[3];
    // Six pixels in from the left end, where the fill begins, at half the bar's height.
    Color barStart = display.pixel(static_cast<int>(bar.left) + 6, static_cast<int>((bar.bottom + bar.top) / 2));
    EXPECT_TRUE(nearColor(barStart, Color::fromHex(0x000E3F), 0.1f)) << "the loading bar has begun";
}

// The width stays the same and only the height changes, so the cases differ in shape alone.
INSTANTIATE_TEST_SUITE_P(Screens, BootScreen,
                         ::testing::Values(Screen{"1080 x 1920", 540, 960}, Screen{"1080 x 2340", 540, 1170},
                                           Screen{"1080 x 1440", 540, 720}));

} // namespace
