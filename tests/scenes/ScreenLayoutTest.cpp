#include "store/GUIStoreManager.h"

#include "boot/VeloraGame.h"
#include "menu/UiManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/io/Preferences.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/WorldText.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "run/Balloon.h"
#include "run/CanvasScript.h"
#include "run/GameManager.h"
#include "scenes/Scenes.h"
#include "support/DailyWheel.h"
#include "support/EngineHarness.h"
#include "support/OffscreenDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

using namespace updraft;
using updraft::test::EngineHarness;
using updraft::test::OffscreenDisplay;

namespace {

// The screens the layout must hold on: the phone shapes and a wide desktop window.
struct Screen {
    int width, height;
    const char* name;
};
const Screen screens[] = {{540, 960, "9:16"}, {540, 1170, "9:19.5"}, {720, 960, "3:4"}, {1280, 720, "wide window"}};

std::string describe(Rect r) {
    return "(" + std::to_string(static_cast<int>(r.x)) + ", " + std::to_string(static_cast<int>(r.y)) + ") " +
           std::to_string(static_cast<int>(r.width)) + " x " + std::to_string(static_cast<int>(r.height));
}

bool overlap(Rect a, Rect b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}
// A rectangle grown by `by` pixels on every side: what keeps clear of it keeps that much room.
Rect grown(Rect r, float by) { return {r.x - by, r.y - by, r.width + 2 * by, r.height + 2 * by}; }
// Room kept between a pill and a text beside it, in pixels: more than an outline's width.
constexpr float clearance = 8;
bool contains(Rect outer, Rect inner) {
    return inner.x >= outer.x - 0.5f && inner.y >= outer.y - 0.5f &&
           inner.x + inner.width <= outer.x + outer.width + 0.5f &&
           inner.y + inner.height <= outer.y + outer.height + 0.5f;
}
Rect boundsOf(const std::array<Vec2, 4>& corners) {
    float left = corners[0].x, right = corners[0].x, bottom = corners[0].y, top = corners[0].y;
    for (const Vec2& c : corners) {
        left = std::min(left, c.x), right = std::max(right, c.x);
        bottom = std::min(bottom, c.y), top = std::max(top, c.y);
    }
    return {left, bottom, right - left, top - bottom};
}

// The screen rectangle of an element (play-area pixels, lower-left origin).
Rect rectOf(const GameObject& object) { return boundsOf(object.getComponent<RectTransform>()->worldCorners()); }

// Where a centred one-line label's glyphs lie on screen, its ring included.
Rect inkOf(Text& text) {
    Rect local = text.rectTransform().rect();
    Vec2 size = text.preferredSize();
    float ring = text.outlineWidth;
    float cx = local.x + local.width / 2, cy = local.y + local.height / 2;
    Rect ink{cx - size.x / 2 - ring, cy - size.y / 2 - ring, size.x + 2 * ring, size.y + 2 * ring};
    const Transform& t = text.transform();
    return boundsOf({t.transformPoint({ink.x, ink.y, 0}).xy(), t.transformPoint({ink.x, ink.y + ink.height, 0}).xy(),
                     t.transformPoint({ink.x + ink.width, ink.y + ink.height, 0}).xy(),
                     t.transformPoint({ink.x + ink.width, ink.y, 0}).xy()});
}

struct ScreenLayout : ::testing::Test {
    void SetUp() override {
        registerGameContent();
        VeloraGame::revive = false;
        Random::seed(5);
    }

    // The game scene's menu on a screen, for a player with a long best score and a large balance.
    void openMenu(EngineHarness& h, float best, const char* scene = "Game3") {
        Preferences::device().setFloat("score", best);
        h.loadScene(scene);
        h.step(3);
        test::closeDailyWheel();
        h.step(3);
    }
};

} // namespace

// The menu's labels keep apart on every screen: the crown beside "BEST : 8888" stands clear of
// the text, and the balance pill of the score at the top centre, for a best score of four and
// five digits and a balance of five.
TEST_F(ScreenLayout, theMenusPillsKeepClearOfTheirTextsAndOfTheScoreOnEveryScreen) {
    for (const Screen& screen : screens)
        for (float best : {8888.0f, 88888.0f}) {
            EngineHarness h;
            OffscreenDisplay display{screen.width, screen.height};
            openMenu(h, best);
            GameManager& game = *GameManager::Instance;
            UiManager::Instance->setCoinText(99999);
            h.step(2);
            std::string at = std::string(screen.name) + ", best " + std::to_string(static_cast<int>(best));

            Transform* balance = game.GUICanvas->transform().find("ComenPanel")->find("Balance");
            ASSERT_NE(balance, nullptr);
            Rect balanceRect = rectOf(balance->gameObject()), scoreInk = inkOf(*game.canvas->scoreText);
            Rect balanceInk = inkOf(*UiManager::Instance->coinsText);
            EXPECT_FALSE(overlap(balanceRect, grown(scoreInk, clearance)))
                << at << ": the balance pill " << describe(balanceRect) << " touches the score " << describe(scoreInk);
            EXPECT_TRUE(contains(balanceRect, balanceInk))
                << at << ": the balance " << describe(balanceInk) << " fits its pill " << describe(balanceRect);
            EXPECT_LE(balanceRect.x + balanceRect.width, display.display().pixelSize().x) << at;

            Text& bestText = *game.canvas->highScoreText;
            ASSERT_NE(bestText.text().find(std::to_string(static_cast<int>(best))), std::string::npos) << at;
            Transform* crown = bestText.transform().find("Crown");
            if (!crown) {
                ADD_FAILURE() << at << ": the best-score pill has no crown of its own";
                continue;
            }
            Rect crownRect = rectOf(crown->gameObject()), bestInk = inkOf(bestText);
            Rect pill = rectOf(bestText.gameObject());
            EXPECT_FALSE(overlap(crownRect, grown(bestInk, clearance)))
                << at << ": the crown " << describe(crownRect) << " touches \"" << bestText.text() << "\" "
                << describe(bestInk);
            EXPECT_TRUE(contains(pill, bestInk) && contains(pill, crownRect))
                << at << ": the best-score pill " << describe(pill) << " holds its crown and text";
        }
}

// On the profile tab, the run's score at the top is hidden whole by the panel's ground or shown
// whole above it, never cut by the panel's edge.
TEST_F(ScreenLayout, theProfilePanelNeverCutsTheScore) {
    for (const Screen& screen : screens) {
        EngineHarness h;
        OffscreenDisplay display{screen.width, screen.height};
        openMenu(h, 8888);
        UiManager& menu = *UiManager::Instance;
        menu.onProfileButtonClick();
        h.step(2);
        Rect score = inkOf(*GameManager::Instance->canvas->scoreText);
        std::vector<Image*> grounds;
        menu.profilePanel->getComponentsInChildren(grounds);
        std::vector<Rect> plain;
        for (Image* ground : grounds)
            if (!ground->sprite && ground->color.a >= 0.99f) plain.push_back(rectOf(ground->gameObject()));
        // The score's ink, point by point: under the panel's plain grounds everywhere, or nowhere.
        int under = 0, points = 0;
        for (int i = 0; i <= 10; ++i)
            for (int j = 0; j <= 10; ++j) {
                Vec2 p{score.x + score.width * static_cast<float>(i) / 10,
                       score.y + score.height * static_cast<float>(j) / 10};
                ++points;
                if (std::any_of(plain.begin(), plain.end(), [&](Rect r) {
                        return p.x >= r.x && p.x <= r.x + r.width && p.y >= r.y && p.y <= r.y + r.height;
                    }))
                    ++under;
            }
        bool covered = under == points, cut = under > 0 && under < points;
        EXPECT_TRUE(covered || !cut) << screen.name << ": the profile's ground cuts the score " << describe(score);
    }
}

// The active tab reads as the chosen one: its icon is drawn stronger than every other tab's.
TEST_F(ScreenLayout, theActiveTabIsTheBrightestOfTheTabBar) {
    EngineHarness h;
    OffscreenDisplay display{540, 960};
    openMenu(h, 10);
    UiManager& menu = *UiManager::Instance;
    auto strength = [](Button* tab) {
        auto* image = static_cast<Image*>(tab->targetGraphic);
        return image->color.a * tab->stateTint().a;
    };
    struct Case {
        const char* tab;
        std::function<void()> open;
        Button* button;
    };
    for (const Case& c : {Case{"play", [&] { menu.onMenuButtonClick(false); }, menu.mainMenuButton},
                          Case{"profile", [&] { menu.onProfileButtonClick(); }, menu.profileButton},
                          Case{"ranks", [&] { menu.onLeaderBoardButtonClick(); }, menu.leaderBoardButton}}) {
        c.open();
        h.step(2);
        for (Button* other : {menu.mainMenuButton, menu.profileButton, menu.leaderBoardButton, menu.tarvoButton}) {
            if (other == c.button) continue;
            EXPECT_GT(strength(c.button), strength(other))
                << "the " << c.tab << " tab is active, yet " << other->gameObject().name() << " reads stronger";
        }
    }
}

// The armed run's "HOLD" stands below the basket, clear of it while the word breathes (a tenth
// larger) and the balloon sways.
TEST_F(ScreenLayout, theHoldPromptStandsClearOfTheBasket) {
    EngineHarness h;
    OffscreenDisplay display{540, 960};
    openMenu(h, 10);
    GameManager& game = *GameManager::Instance;
    game.playButton();
    h.step(30);
    Transform& balloon = game.balloon->transform();
    Transform* hold = balloon.find("TutorialArrows")->find("Hold");
    Transform* basket = balloon.find("Look")->find("Basket");
    ASSERT_TRUE(hold && basket);
    ASSERT_TRUE(hold->gameObject().activeInHierarchy()) << "the armed run shows its prompt";
    Rect word = hold->gameObject().getComponent<WorldText>()->worldBounds();
    Rect basketRect = basket->gameObject().getComponent<SpriteRenderer>()->worldBounds();
    ASSERT_GT(word.width, 0);
    // At the top of its breath the word is a tenth larger about its centre.
    float grow = 0.05f;
    Rect breathing{word.x - word.width * grow, word.y - word.height * grow, word.width * (1 + 2 * grow),
                   word.height * (1 + 2 * grow)};
    float gap = basketRect.y - (breathing.y + breathing.height);
    EXPECT_GT(gap, 0.05f) << "HOLD " << describe(breathing) << " touches the basket " << describe(basketRect)
                          << " (world units)";
}

// The stand-alone store scenes open the store as the shop button does: the menu's balance pill
// does not stay over the store's title.
TEST_F(ScreenLayout, theStoreScenesShowTheStoreAloneOverTheMenu) {
    for (const Screen& screen : screens) {
        EngineHarness h;
        OffscreenDisplay display{screen.width, screen.height};
        h.loadScene("Store");
        h.step(8);
        ASSERT_NE(GUIStoreManager::Instance, nullptr);
        EXPECT_TRUE(GUIStoreManager::Instance->gameObject().activeInHierarchy()) << screen.name;
        EXPECT_FALSE(GameManager::Instance->GUICanvas->activeInHierarchy())
            << screen.name << ": the menu's layer, its balance pill with it, stays over the store";
    }
}

// In a run, a long score at the top centre keeps clear of the run's gem counter, its gem and the
// gem multiplier at the top right, on every screen.
TEST_F(ScreenLayout, aLongScoreKeepsClearOfTheRunsGemCounter) {
    for (const Screen& screen : screens) {
        EngineHarness h;
        OffscreenDisplay display{screen.width, screen.height};
        openMenu(h, 10);
        GameManager& game = *GameManager::Instance;
        game.playButton();
        h.step(5);
        h.input().tap(h.frame() + 1, {display.display().pixelSize().x / 2, 300});
        h.step(5);
        CanvasScript& hud = *game.canvas;
        hud.setScore(99999);
        hud.setGems(999);
        hud.setCoinsMultiplier(2.5f);
        h.step(2);
        ASSERT_TRUE(hud.scoreText->gameObject().activeInHierarchy()) << screen.name;
        Rect score = grown(inkOf(*hud.scoreText), clearance);
        Transform& root = hud.transform();
        for (const char* name : {"Gems", "GemIcon", "Multiplier"}) {
            GameObject& other = root.find(name)->gameObject();
            Text* text = other.getComponent<Text>();
            Rect drawn = text ? inkOf(*text) : rectOf(other);
            if (text && text->alignment == TextAnchor::MiddleRight) { // a right-aligned label's ink
                Rect r = rectOf(other);
                drawn.x = r.x + r.width - drawn.width;
            }
            EXPECT_FALSE(overlap(score, drawn))
                << screen.name << ": the score " << describe(score) << " touches " << name << " " << describe(drawn);
        }
    }
}
