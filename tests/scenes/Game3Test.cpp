/*
 * Drives the whole "Game3" scene frame by frame and checks what a player would see: arming and
 * starting a run, the hold prompt, the balloon's looks, the store, and a bot that plays by itself.
 * Each test builds its own EngineHarness, steps a few frames so the scene settles, and then reads
 * the scene through singletons such as GameManager::Instance. The tests that play by hand close
 * the daily wheel before they touch anything. Input is queued for a frame number and takes effect
 * only as later steps reach that frame.
 */
#include "store/GUIStoreManager.h"
#include "store/GridContent.h"

#include "course/ColorPalette.h"
#include "course/ColorPalleteOption.h"
#include "interface/RadioButton.h"
#include "menu/MenuExit.h"
#include "menu/UiManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/render/Renderer.h"
#include "platform/render/TrailRenderer.h"
#include "platform/render/WorldText.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "player/Cosmetics.h"
#include "player/SkinManager.h"
#include "run/AutoPlayer.h"
#include "run/Balloon.h"
#include "run/CanvasScript.h"
#include "run/GameManager.h"
#include "scenes/Scenes.h"
#include "support/DailyWheel.h"
#include "support/EngineHarness.h"
#include "support/OffscreenDisplay.h"

#include <gtest/gtest.h>

using namespace updraft;
using updraft::test::EngineHarness;
using updraft::test::OffscreenDisplay;

namespace {

// Runs before each test body, so the content is registered and the random seed set before the
// body's EngineHarness loads the scene.
struct Game3 : ::testing::Test {
    void SetUp() override {
        registerGameContent();
        Random::seed(11); // the same course every run
    }
};

// The centre of an interface element on the screen.
Vec2 centreOf(const Component& element) {
    // Corners 0 and 2 are diagonal opposites, so their midpoint is the centre. The element must
    // have a RectTransform, as the result is used unchecked.
    auto corners = element.gameObject().getComponent<RectTransform>()->worldCorners();
    return (corners[0] + corners[2]) * 0.5f;
}

// Covers the two-stage start: the button sets play, and a separate touch afterwards sets playing.
// The display size matters here because touches are given in its pixels: {270, 300} is halfway
// across a 540 pixel width.
TEST_F(Game3, thePlayButtonArmsTheRunAndTheNextTouchLiftsTheBalloon) {
    EngineHarness h("Game3");
    OffscreenDisplay screen{540, 960};
    h.step(3);
    test::closeDailyWheel();
    GameManager& game = *GameManager::Instance;
    ASSERT_NE(game.canvas, nullptr);
    EXPECT_EQ(Time::timeScale(), 0) << "the menu stands still";
    EXPECT_EQ(game.canvas->highScoreText->text(), "BEST : 0");

    Vec2 play = centreOf(*game.canvas->startButton);
    // The tap begins at the current frame number, and the three steps after it let the press, the
    // release and the button's reaction go through.
    h.input().tap(h.frame(), play);
    h.step(3);
    EXPECT_TRUE(game.play);
    EXPECT_FALSE(game.playing) << "the press of the button only arms the run";

    float start = game.balloon->transform().position().y;
    // No release is queued, so the touch stays down for the whole second that follows. The start
    // height is read before it, while the balloon has not yet been lifted.
    h.input().pressAtFrame(h.frame() + 1, {270, 300});
    h.stepSeconds(1.0);
    EXPECT_TRUE(game.playing);
    EXPECT_FALSE(game.canvas->startButton->gameObject().activeSelf());
    EXPECT_GT(game.balloon->transform().position().y, start + 1) << "the held touch lifts the balloon";
    EXPECT_GT(game.score, 30);
    // The display rounds the score up: a score of 30.2 must read "31".
    EXPECT_EQ(game.canvas->scoreText->text(), std::to_string(static_cast<int>(std::ceil(game.score))));
}

// The armed state shows until the touch that starts the run, however long the player waits:
// the prompt by the balloon, the menu's controls gone (and deaf, so the touch that lands where
// one stood starts the run); the run's start hides the prompt.
TEST_F(Game3, theArmedRunShowsItsHoldPromptUntilTheTouchThatStartsIt) {
    EngineHarness h("Game3");
    OffscreenDisplay screen{540, 960};
    h.step(3);
    test::closeDailyWheel();
    GameManager& game = *GameManager::Instance;
    ASSERT_NE(game.tutorialArrows, nullptr);
    ASSERT_NE(game.menuExit, nullptr);
    EXPECT_FALSE(game.tutorialArrows->activeInHierarchy()) << "no prompt before the play button";
    auto* word = game.tutorialArrows->transform().find("Hold")->gameObject().getComponent<WorldText>();
    ASSERT_NE(word, nullptr);
    EXPECT_EQ(word->text(), "HOLD");

    // Taken before the play button is tapped, because arming the run sends the menu's controls
    // away and this spot is needed later. MainMenuPanel is looked up as a sibling of the settings
    // panel.
    Vec2 settings = centreOf(*UiManager::Instance->settingPanel->transform()
                                  .parent()
                                  ->find("MainMenuPanel")
                                  ->find("SettingsButton")
                                  ->gameObject()
                                  .getComponent<RectTransform>());
    h.input().tap(h.frame(), centreOf(*game.canvas->startButton));
    h.step(3);
    ASSERT_TRUE(game.play);
    EXPECT_TRUE(game.tutorialArrows->activeInHierarchy()) << "armed: the prompt shows";
    h.step();
    for (const char* part : {"ArrowLow", "ArrowHigh", "Hold"}) {
        // Asks for the base class Renderer, so one loop serves both the arrows and the WorldText
        // of "Hold".
        const Renderer* drawn = game.tutorialArrows->transform().find(part)->gameObject().getComponent<Renderer>();
        EXPECT_GT(drawn->sortingOrder(), 100) << part << " draws above the balloon and the course";
    }
    h.stepSeconds(3.0);
    EXPECT_FALSE(game.playing);
    EXPECT_TRUE(game.tutorialArrows->activeInHierarchy()) << "still armed three seconds later";
    EXPECT_TRUE(game.menuExit->hasLeft());
    // Passes if the button is inactive or if it has shrunk to a twentieth of its size or less;
    // either way the player no longer sees it.
    EXPECT_FALSE(game.canvas->startButton->gameObject().activeSelf() &&
                 game.canvas->startButton->transform().localScale().x > 0.05f)
        << "the play button went away";

    h.input().pressAtFrame(h.frame() + 1, settings);
    h.step(2);
    EXPECT_TRUE(game.playing) << "the touch where the settings button stood starts the run";
    EXPECT_FALSE(UiManager::Instance->settingPanel->activeSelf()) << "and opens nothing";
    EXPECT_FALSE(game.tutorialArrows->activeInHierarchy()) << "the run's start hides the prompt";
}

// The catalogue applies the stored choice by member name, on a first launch the defaults: the
// balloon wears one look per skin whose art the game has and one trail per trail member, each
// under its member's name, and shows only the chosen one.
TEST_F(Game3, theBalloonWearsItsLookUnderTheDefaultSkinAndTrailNames) {
    EngineHarness h("Game3");
    h.step(2);
    test::closeDailyWheel();
    Balloon& balloon = *GameManager::Instance->balloon;
    ASSERT_GE(balloon.skins.size(), 1u);
    // Stops the test on a mismatch, since the loop below casts each index to a Trails member and
    // needs one entry per member.
    ASSERT_EQ(balloon.trails.size(), static_cast<size_t>(memberCount<Trails>()));
    EXPECT_EQ(balloon.skins[0].skinName, mainSkinName);
    // The list must keep the enum's order, so that a Trails value can serve as an index into it.
    for (size_t i = 0; i < balloon.trails.size(); ++i)
        EXPECT_EQ(balloon.trails[i].trailName, memberName(static_cast<Trails>(i)));
    for (const SkinData& skin : balloon.skins) EXPECT_EQ(skin.skin->activeSelf(), skin.skinName == mainSkinName);
    for (const TrailData& trail : balloon.trails)
        EXPECT_EQ(trail.trail->activeSelf(), trail.trailName == mainTrailName);
    EXPECT_EQ(balloon.trail, balloon.trails[0].trail->getComponent<TrailRenderer>());
    EXPECT_EQ(SkinManager::Instance->getCurrentSkin(), Skins::MainSkin);
}

// A trail and a colour set chosen in the store show at once, and the next load of the scene
// wears them too.
TEST_F(Game3, aChoiceMadeInTheStoreShowsAtOnceAndOnTheNextLoad) {
    EngineHarness h("Game3");
    h.step(2);
    test::closeDailyWheel();
    SkinManager::Instance->setCurrenTrail(Trails::BubblesTrail);
    SkinManager::Instance->setCurrenColorSet(ColorSets::Color3);
    // Comes from the shared table and not from the scene, so the same pointer serves for the
    // comparison after the reload.
    const ColorSetData* set = ColorPalleteOption::shared().getColor("Color3");
    ASSERT_TRUE(set);
    EXPECT_EQ(GameManager::Instance->colorPalette->colors[0].backgroundColor, set->colorSample[0].backgroundColor);
    EXPECT_FALSE(GameManager::Instance->balloon->isTrailRenderer);
    h.loadScene("Game3");
    h.step(2);
    // Fetched again through the singleton, because loading the scene builds a new balloon.
    Balloon& balloon = *GameManager::Instance->balloon;
    EXPECT_FALSE(balloon.isTrailRenderer);
    EXPECT_TRUE(balloon.trails[static_cast<size_t>(Trails::BubblesTrail)].trail->activeSelf());
    EXPECT_EQ(GameManager::Instance->colorPalette->colors[0].backgroundColor, set->colorSample[0].backgroundColor);
}

// The main menu's shop button opens the store over the sky, without the start screen's labels;
// closing it brings them back.
TEST_F(Game3, theShopButtonOpensTheStoreAndItsCloseButtonReturnsToTheStartScreen) {
    EngineHarness h("Game3");
    h.step(2);
    test::closeDailyWheel();
    GameObject* hud = &GameManager::Instance->canvas->gameObject();
    GUIStoreManager* store = GUIStoreManager::Instance;
    ASSERT_TRUE(store);
    EXPECT_FALSE(store->gameObject().activeSelf());
    Button* shop = nullptr;
    // Looks only at the panel's direct children; a button nested deeper would leave shop null and
    // stop the test below.
    for (Transform* child : UiManager::Instance->mainMenuPanel->transform().children())
        if (child->gameObject().name() == "ShopButton") shop = child->gameObject().getComponent<Button>();
    ASSERT_TRUE(shop);
    // Invokes the click handler directly, so this test needs neither a display nor a screen
    // position.
    shop->onClick.invoke();
    h.step(2);
    EXPECT_TRUE(store->gameObject().activeSelf());
    EXPECT_FALSE(hud->activeSelf());
    EXPECT_TRUE(store->profile->active) << "it starts on the skins tab";
    EXPECT_FALSE(store->gridContent->allRows.empty());
    // No step follows: the panels must have switched by the time the call returns.
    UiManager::Instance->CancelPanel(&store->gameObject()); // the store's close button
    EXPECT_FALSE(store->gameObject().activeSelf());
    EXPECT_TRUE(hud->activeSelf());
    EXPECT_FALSE(UiManager::Instance->coverPanel->activeSelf());
    EXPECT_FALSE(GameManager::Instance->playing) << "a tap in the store starts no run";
}

// Two runs of at most 40 seconds make 80, and the limit of 6000 frames is 100 seconds at 60 frames
// a second, which leaves about 20 for the menu and the restart.
TEST_F(Game3, theBotPlaysARunToItsEndAndStartsTheNext) {
    EngineHarness h("Game3");
    AutoPlayer& bot = AutoPlayer::ensure("AutoPlayer");
    bot.runsWanted = 2;
    bot.maxRunSeconds = 40;
    std::vector<AutoPlayResult> results;
    bot.onRunEnded = [&](const AutoPlayResult& r) { results.push_back(r); };
    ASSERT_TRUE(h.stepUntil([&] { return results.size() == 2; }, 60 * 100));
    for (const AutoPlayResult& r : results) {
        EXPECT_GT(r.score, 0);
        EXPECT_GT(r.rows, 0);
        EXPECT_TRUE(r.ending == "obstacle" || r.ending == "deathzone" || r.ending == "timeout") << r.ending;
        // Allows half a second beyond maxRunSeconds, so a run cut off by the timeout may end
        // slightly late.
        EXPECT_LE(r.seconds, 40.5);
    }
    EXPECT_NE(results[0].toJson().find("\"ending\":"), std::string::npos);
}

} // namespace
