#include "support/EngineHarness.h"
#include "support/OffscreenDisplay.h"

#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/render/TrailRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "run/AutoPlayer.h"
#include "run/Balloon.h"
#include "run/CanvasScript.h"
#include "run/GameManager.h"
#include "scenes/Scenes.h"

#include <gtest/gtest.h>

using namespace updraft;
using updraft::test::EngineHarness;
using updraft::test::OffscreenDisplay;

namespace {

struct Game3 : ::testing::Test {
    void SetUp() override {
        registerGameContent();
        Random::seed(11); // the same course every run
    }
};

// The centre of an interface element on the screen.
Vec2 centreOf(const Component& element) {
    auto corners = element.gameObject().getComponent<RectTransform>()->worldCorners();
    return (corners[0] + corners[2]) * 0.5f;
}

TEST_F(Game3, thePlayButtonArmsTheRunAndTheNextTouchLiftsTheBalloon) {
    EngineHarness h("Game3");
    OffscreenDisplay screen{540, 960};
    h.step(3);
    GameManager& game = *GameManager::Instance;
    ASSERT_NE(game.canvas, nullptr);
    EXPECT_EQ(Time::timeScale(), 0) << "the menu stands still";
    EXPECT_EQ(game.canvas->highScoreText->text(), "BEST : 0");

    Vec2 play = centreOf(*game.canvas->startButton);
    h.input().tap(h.frame(), play);
    h.step(3);
    EXPECT_TRUE(game.play);
    EXPECT_FALSE(game.playing) << "the press of the button only arms the run";

    float start = game.balloon->transform().position().y;
    h.input().pressAtFrame(h.frame() + 1, {270, 300});
    h.stepSeconds(1.0);
    EXPECT_TRUE(game.playing);
    EXPECT_FALSE(game.canvas->startButton->gameObject().activeSelf());
    EXPECT_GT(game.balloon->transform().position().y, start + 1) << "the held touch lifts the balloon";
    EXPECT_GT(game.score, 30);
    EXPECT_EQ(game.canvas->scoreText->text(), std::to_string(static_cast<int>(std::ceil(game.score))));
}

// The catalogue applies the stored choice by member name, on a first launch the defaults: the
// balloon must keep its look and its trail under those names.
TEST_F(Game3, theBalloonWearsItsLookUnderTheDefaultSkinAndTrailNames) {
    EngineHarness h("Game3");
    h.step(2);
    Balloon& balloon = *GameManager::Instance->balloon;
    ASSERT_EQ(balloon.skins.size(), 1u);
    ASSERT_EQ(balloon.trails.size(), 1u);
    GameObject* look = balloon.skins[0].skin;
    GameObject* trail = balloon.trails[0].trail;
    balloon.setSkin(mainSkinName);
    balloon.setTrail(mainTrailName);
    EXPECT_TRUE(look->activeSelf());
    EXPECT_TRUE(trail->activeSelf());
    EXPECT_EQ(balloon.trail, trail->getComponent<TrailRenderer>());
}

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
        EXPECT_LE(r.seconds, 40.5);
    }
    EXPECT_NE(results[0].toJson().find("\"ending\":"), std::string::npos);
}

} // namespace
