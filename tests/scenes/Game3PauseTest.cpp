#include "platform/core/App.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/ScreenAwake.h"
#include "platform/core/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "player/CurrencyManager.h"
#include "run/Balloon.h"
#include "run/CanvasScript.h"
#include "run/GameManager.h"
#include "run/GameoverPanel.h"
#include "scenes/Scenes.h"
#include "support/DailyWheel.h"
#include "support/EngineHarness.h"
#include "support/OffscreenDisplay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace updraft;
using updraft::test::EngineHarness;
using updraft::test::OffscreenDisplay;

namespace {

// The ways a game loses its player, as the platform reports them, and how they come back.
struct AwayCase {
    App::WindowChange away;
    App::WindowChange back;
    const char* why;
};
const AwayCase awayCases[] = {
    {App::WindowChange::FocusLost, App::WindowChange::FocusGained, "the window lost the focus"},
    {App::WindowChange::Minimised, App::WindowChange::Restored, "the window was minimised"},
    {App::WindowChange::Hidden, App::WindowChange::Shown, "the page was hidden"},
};

Vec2 centreOf(const GameObject& element) {
    auto corners = element.getComponent<RectTransform>()->worldCorners();
    return (corners[0] + corners[2]) * 0.5f;
}

// The texts drawn on an object and under it.
std::vector<std::string> shownTexts(const GameObject& root) {
    std::vector<Text*> found;
    root.getComponentsInChildren(found);
    std::vector<std::string> texts;
    for (Text* text : found) texts.push_back(text->text());
    return texts;
}

// The real game scene, on a phone's screen, with a run started by the player's touches: the
// play button, then the held finger.
struct Game3Pause : ::testing::Test {
    void SetUp() override {
        registerGameContent();
        Random::seed(11);
    }

    static GameManager& startRun(EngineHarness& h) {
        h.step(3);
        test::closeDailyWheel();
        GameManager& game = *GameManager::Instance;
        h.input().tap(h.frame(), centreOf(game.canvas->startButton->gameObject()));
        h.step(3);
        h.input().pressAtFrame(h.frame() + 1, {270, 300});
        h.stepSeconds(0.5);
        EXPECT_TRUE(game.playing);
        h.input().releaseAtFrame(h.frame() + 1);
        h.step(2);
        return game;
    }

    static bool paused(const GameManager& game) {
        return game.pausedAway() && game.pausedCover && game.pausedCover->activeInHierarchy();
    }
};

TEST_F(Game3Pause, aRunThatLosesThePlayerStandsStillUntilTheirNextTouch) {
    for (const AwayCase& c : awayCases) {
        EngineHarness h("Game3");
        OffscreenDisplay screen{540, 960};
        GameManager& game = startRun(h);
        ASSERT_EQ(Time::timeScale(), 1) << c.why;

        App::reportWindowChange(h.engine(), c.away);
        h.step(1);
        ASSERT_TRUE(paused(game)) << c.why;
        EXPECT_EQ(Time::timeScale(), 0) << c.why;
        EXPECT_EQ(shownTexts(*game.pausedCover), (std::vector<std::string>{"PAUSED", "Touch to continue"})) << c.why;
        float height = game.balloon->transform().position().y;
        float score = game.score;
        h.stepSeconds(3);
        EXPECT_EQ(game.balloon->transform().position().y, height) << c.why;
        EXPECT_EQ(game.score, score) << c.why;

        // Back in front of the player, it waits for them: they may not be looking yet.
        App::reportWindowChange(h.engine(), c.back);
        h.stepSeconds(2);
        EXPECT_TRUE(paused(game)) << c.why;
        EXPECT_EQ(game.balloon->transform().position().y, height) << c.why;

        h.input().pressAtFrame(h.frame() + 1, {270, 300});
        h.step(1);
        EXPECT_FALSE(paused(game)) << c.why;
        EXPECT_EQ(Time::timeScale(), 1) << c.why;
        h.stepSeconds(0.5);
        EXPECT_GT(game.balloon->transform().position().y, height)
            << "the finger that resumed holds the burner: " << c.why;
    }
}

TEST_F(Game3Pause, aFingerHeldThroughThePauseGathersNoSpeed) {
    EngineHarness h("Game3");
    OffscreenDisplay screen{540, 960};
    GameManager& game = startRun(h);
    h.input().pressAtFrame(h.frame() + 1, {270, 300});
    h.step(5);
    App::reportWindowChange(h.engine(), App::WindowChange::FocusLost);
    h.step(1);
    ASSERT_TRUE(paused(game));
    float speed = game.balloon->velocity;
    h.stepSeconds(2);
    EXPECT_EQ(game.balloon->velocity, speed);
}

TEST_F(Game3Pause, theMenuIsNotPausedForItStandsStillAnyway) {
    EngineHarness h("Game3");
    OffscreenDisplay screen{540, 960};
    h.step(3);
    test::closeDailyWheel();
    App::reportWindowChange(h.engine(), App::WindowChange::FocusLost);
    h.step(2);
    EXPECT_FALSE(GameManager::Instance->pausedAway());
    EXPECT_FALSE(GameManager::Instance->pausedCover->activeInHierarchy());
}

// The revive offers count down in real time; a player who stepped away finds them where they left
// them, and the touch that resumes is taken by the pause: it buys nothing under it.
TEST_F(Game3Pause, theGameOverOffersWaitForThePlayerWhoSteppedAway) {
    EngineHarness h("Game3");
    OffscreenDisplay screen{540, 960};
    CurrencyManager::Instance->setGems(1000);
    GameManager& game = startRun(h);
    game.balloon->die();
    game.gameOver();
    h.stepSeconds(CanvasScript::flashSeconds + CanvasScript::revealSeconds + 0.02);
    auto* panel = game.canvas->endPanel->getComponent<GameoverPanel>();
    ASSERT_TRUE(panel->gameObject().activeInHierarchy());
    Button* gemRevive = panel->doubleImage->getComponent<Button>();
    ASSERT_TRUE(gemRevive->isInteractableNow());
    float left = panel->doubleCoinTime;
    ASSERT_GT(left, 1);

    App::reportWindowChange(h.engine(), App::WindowChange::Hidden);
    h.stepSeconds(10);
    ASSERT_TRUE(paused(game));
    EXPECT_EQ(panel->doubleCoinTime, left) << "the offer's time stood still";
    EXPECT_TRUE(gemRevive->isInteractableNow());

    const int32_t gems = CurrencyManager::Instance->getGems();
    h.input().tap(h.frame() + 1, centreOf(gemRevive->gameObject()));
    h.step(3);
    EXPECT_FALSE(paused(game));
    EXPECT_EQ(CurrencyManager::Instance->getGems(), gems) << "the resuming touch bought no revive";
    EXPECT_TRUE(panel->gameObject().activeInHierarchy());
    h.stepSeconds(0.5);
    EXPECT_NEAR(panel->doubleCoinTime, left - 0.55f, 0.05f) << "the offer counts on once the player is back";
}

// A run held with one finger is no touch to a phone's screen timer: the run keeps the screen
// on, and lets go of it at its game over.
TEST_F(Game3Pause, theScreenStaysAwakeThroughARunOnly) {
    EngineHarness h("Game3");
    OffscreenDisplay screen{540, 960};
    h.step(3);
    EXPECT_FALSE(ScreenAwake::kept()) << "the menu";
    GameManager& game = startRun(h);
    EXPECT_TRUE(ScreenAwake::kept());
    game.balloon->die();
    game.gameOver();
    h.step(1);
    EXPECT_FALSE(ScreenAwake::kept()) << "the game-over panel";
}

} // namespace
