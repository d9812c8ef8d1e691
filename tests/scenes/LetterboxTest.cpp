#include "boot/VeloraGame.h"
#include "course/LevelDesign.h"
#include "course/SectionLook.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/core/PlayArea.h"
#include "platform/core/Random.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "run/CanvasScript.h"
#include "run/GameManager.h"
#include "scenes/Scenes.h"
#include "support/DailyWheel.h"
#include "support/EngineHarness.h"
#include "support/OffscreenDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace updraft;
using updraft::test::EngineHarness;
using updraft::test::OffscreenDisplay;

namespace {

// The screen rectangle of an interface element (lower-left origin, play-area pixels).
Rect screenRectOf(GameObject& object) {
    auto corners = object.getComponent<RectTransform>()->worldCorners();
    // Taking the extremes of all four corners makes the result independent of their order, and
    // gives the enclosing box if the element is rotated.
    float left = std::min({corners[0].x, corners[1].x, corners[2].x, corners[3].x});
    float right = std::max({corners[0].x, corners[1].x, corners[2].x, corners[3].x});
    float bottom = std::min({corners[0].y, corners[1].y, corners[2].y, corners[3].y});
    float top = std::max({corners[0].y, corners[1].y, corners[2].y, corners[3].y});
    return {left, bottom, right - left, top - bottom};
}

// Clears the static revive flag as well as seeding, so a run left over from another test in the
// same process is not continued here.
struct Letterbox : ::testing::Test {
    void SetUp() override {
        registerGameContent();
        VeloraGame::revive = false;
        Random::seed(5);
    }
};

} // namespace

// The column's width is three quarters of the height and the rest is split evenly. For 900 x 600
// that is 450 wide, starting at (900 - 450) / 2 = 225; for 1920 x 1080 it is 810 wide, starting at
// 555. At 720 x 960 the ratio is exactly 3:4, so no bars are left.
TEST(PlayArea, aPortraitWindowIsAllPlayAreaAndAWiderOnePlaysInACentredThreeByFourColumn) {
    registerGameContent();
    ASSERT_EQ(PlayArea::widestAspect(), portraitAspect);
    struct Case {
        Vec2 window;
        Rect area;
        const char* why;
    };
    for (Case c : {Case{{540, 960}, {0, 0, 540, 960}, "9:16, the phone"},
                   Case{{540, 1170}, {0, 0, 540, 1170}, "9:19.5, a taller phone"},
                   Case{{720, 960}, {0, 0, 720, 960}, "3:4, the widest portrait that fills the window"},
                   Case{{900, 600}, {225, 0, 450, 600}, "landscape: a 3:4 column in the middle"},
                   Case{{1920, 1080}, {555, 0, 810, 1080}, "a wide desktop window"}}) {
        Rect area = PlayArea::of(c.window);
        EXPECT_EQ(area.x, c.area.x) << c.why;
        EXPECT_EQ(area.width, c.area.width) << c.why;
        EXPECT_EQ(area.height, c.area.height) << c.why;
    }
}

// On three window shapes the game plays in its portrait column: the world is drawn only there
// (the bars beside it take the sky's colour a shade deeper), the camera and the interface fit
// the column, so the title stays clear of the play button.
TEST_F(Letterbox, theGameKeepsItsPortraitPlayAreaOnEveryWindowShape) {
    struct Case {
        int width, height;
        float areaWidth;
        const char* why;
    };
    for (Case c : {Case{900, 600, 450, "landscape"}, Case{1280, 720, 540, "wide landscape"},
                   Case{540, 960, 540, "portrait: no letterbox"}}) {
        // A new harness and display for each shape, so nothing laid out for one window carries
        // over to the next.
        EngineHarness h("Game3");
        OffscreenDisplay screen{c.width, c.height};
        h.step(3);
        test::closeDailyWheel();
        h.step(2);
        GameManager& game = *GameManager::Instance;
        // Input reports the size of the play area, not of the window: 450 for the window 900 wide.
        EXPECT_EQ(Input::screenSize().x, c.areaWidth) << c.why;
        EXPECT_EQ(Input::screenSize().y, static_cast<float>(c.height)) << c.why;

        Camera& camera = *Camera::main();
        EXPECT_NEAR(camera.aspect(), c.areaWidth / static_cast<float>(c.height), 1e-3f) << c.why;
        Rect canvas = screenRectOf(game.canvas->gameObject());
        EXPECT_NEAR(canvas.width, c.areaWidth, 1) << c.why << ": the display fits the play area";
        EXPECT_NEAR(canvas.height, static_cast<float>(c.height), 1) << c.why;

        Rect title = screenRectOf(game.GUICanvas->transform().find("MainMenuPanel")->find("Title")->gameObject());
        Rect play = screenRectOf(game.canvas->startButton->gameObject());
        // The origin is at the lower left, so a title above the button has its bottom edge higher
        // than the button's top edge.
        EXPECT_GT(title.y, play.y + play.height) << c.why << ": the title stands above the play button";
        EXPECT_GE(title.x, 0) << c.why;
        EXPECT_LE(title.x + title.width, c.areaWidth + 1) << c.why;

        float bars = (static_cast<float>(c.width) - c.areaWidth) / 2;
        // The portrait window has no bars, so the pixel checks below do not apply to it.
        if (bars < 1) continue;
        Color sky = camera.backgroundColor();
        // Halfway up both bars, and at their outer edges where obstacles would wrap round.
        for (int x : {1, static_cast<int>(bars / 2), c.width - 2}) {
            Color bar = screen.windowPixel(x, c.height / 2);
            EXPECT_LT(bar.r + bar.g + bar.b, sky.r + sky.g + sky.b - 0.2f) << c.why << " at x " << x;
            EXPECT_GT(bar.b, bar.r) << c.why << ": the bar is a deeper sky, not the navy ground";
        }
        // The two samples come from diagonally opposite corners of the window, so a gradient or an
        // object reaching either spot would make them differ.
        EXPECT_TRUE(test::nearColor(screen.windowPixel(1, 5), screen.windowPixel(c.width - 2, c.height - 5), 0.01f))
            << c.why << ": both bars are one plain colour; nothing is drawn on them";
    }
}

// After a live resize, text is laid out and rendered again for the new scale: the score's
// glyphs take the pixel size of the new window, not the old one stretched.
TEST_F(Letterbox, aLiveResizeRendersTheTextAgainAtTheNewScale) {
    EngineHarness h("Game3");
    OffscreenDisplay screen{900, 600};
    h.step(3);
    test::closeDailyWheel();
    h.step(2);
    // The reference stays valid through the resize because the scene is not loaded again.
    Text& score = *GameManager::Instance->canvas->scoreText;
    ASSERT_FALSE(score.layout().runs.empty());
    int small = score.layout().runs.front().pixelSize;

    screen.resize(1080, 1920);
    // 1080 / 1920 is 0.5625, narrower than 3:4, so the play area now takes the full width.
    ASSERT_EQ(Input::screenSize().x, 1080);
    h.step(2);
    int large = score.layout().runs.front().pixelSize;
    EXPECT_NEAR(static_cast<float>(large), score.fontSize, 1) << "1080 x 1920 draws the reference size";
    // The column grows from 450 x 600 to 1080 x 1920, 2.4 times in width and 3.2 in height, so the
    // glyphs must more than double whichever side sets the scale.
    EXPECT_GT(large, small * 2) << "the glyphs are rendered for the larger window";
    Rect canvas = screenRectOf(GameManager::Instance->canvas->gameObject());
    EXPECT_NEAR(canvas.width, 1080, 1);
}

// A window widened while the game runs (built for 9:16, then shown in a 3:4 column): the sky
// still reaches both edges of the column, with no strip of the clear colour beside it; and from
// the night on, when the sky is the colour set's dark colour drawn over the light clear colour,
// the bars beside the column are a deeper shade of that dark sky, not a light band beside it.
TEST_F(Letterbox, aWidenedWindowKeepsItsSkyAcrossTheColumnAndTheBarsFollowItAtNight) {
    struct NightRuns { // every run starts in the first level of the night (--level)
        NightRuns() { GameManager::firstLevel = nightLevel(); }
        ~NightRuns() { GameManager::firstLevel = 0; }
        static int nightLevel() {
            const auto& levels = LevelDesign::shared().levels;
            for (size_t i = 0; i < levels.size(); ++i)
                if (levels[i].look == "night") return static_cast<int>(i);
            return 0;
        }
    } night;
    ASSERT_GT(NightRuns::nightLevel(), 0);
    EngineHarness h("Game3");
    OffscreenDisplay screen{1280, 720};
    h.step(3);
    test::closeDailyWheel();
    // The camera as the climb brings it into the first section dressed for the night.
    SectionLook* nightSection = nullptr;
    for (SectionLook* section : Engine::current().findObjectsOfType<SectionLook>())
        if (section->current == "night") nightSection = section;
    ASSERT_NE(nightSection, nullptr);
    Rect sky = nightSection->sky->worldBounds();
    Transform& camera = Camera::main()->transform();
    camera.setPosition({camera.position().x, sky.y + sky.height / 2, camera.position().z});
    h.step(2);
    const int bars = (1280 - 540) / 2;
    // The column's sky just inside its edge, the middle of a few rows (a star or an obstacle
    // may pass one of them).
    std::vector<float> column;
    for (int y = 80; y < 720; y += 80) {
        Color c = screen.windowPixel(bars + 6, y);
        column.push_back(c.r + c.g + c.b);
    }
    std::sort(column.begin(), column.end());
    float columnSky = column[column.size() / 2];
    Color clear = Camera::main()->backgroundColor();
    EXPECT_LT(columnSky, clear.r + clear.g + clear.b - 0.3f)
        << "the night sky reaches the column's edge; no strip of the light clear colour shows beside it";
    for (int x : {1, bars / 2, 1280 - 2}) {
        Color bar = screen.windowPixel(x, 360);
        EXPECT_LT(bar.r + bar.g + bar.b, columnSky)
            << "at x " << x << ": the bar is no deeper than the night sky beside it";
        EXPECT_GT(bar.b, bar.r) << "at x " << x;
    }
}
