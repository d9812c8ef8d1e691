/*
 * Takes the run controller from the frozen menu through a started run: scoring, gems, play time,
 * the best score, its submission and the pause on lost focus. Most tests call startRun first, then
 * change the balloon, the clock or the score directly and read the controller's fields after a
 * step. Stored results are read back from the device preferences.
 */
#include "RunFixture.h"

#include "backend/ServerComponent.h"
#include "platform/core/Time.h"
#include "platform/io/Preferences.h"
#include "run/CanvasScript.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace updraft;

namespace {

// Each test gets its own fixture, so scores and flags start afresh.
struct RunController : ::testing::Test, test::RunFixture {
    // Lifts the balloon by hand (its body is asleep at velocity 0) and lets one frame score it.
    void riseBy(float units) {
        Vec3 p = balloonObject.transform().position();
        balloonObject.transform().setPosition({p.x, p.y + units, p.z});
        // Without gravity the frame's physics adds no drift, so the score sees just the distance
        // moved by hand.
        body.setGravityScale(0);
        h.step(1);
    }
};

TEST_F(RunController, theWorldStandsStillUntilTheTouchAfterThePlayButton) {
    h.step(3);
    EXPECT_EQ(Time::timeScale(), 0);
    h.input().tap(h.frame(), {270, 480});
    h.step(3);
    EXPECT_FALSE(game.playing) << "a touch without the play button starts nothing";
    EXPECT_EQ(balloon.velocity, 0);
    EXPECT_FALSE(balloon.move) << "touches before the run leave the balloon alone";
    game.playButton();
    h.step(2);
    EXPECT_FALSE(game.playing) << "armed, the run waits for a held touch";
    h.input().pressAtFrame(h.frame() + 1, {270, 480});
    h.step(1);
    EXPECT_TRUE(game.playing);
    // play and playing are separate flags: once the run has started, playing is true and play is
    // false.
    EXPECT_FALSE(game.play);
    EXPECT_EQ(Time::timeScale(), 1);
    EXPECT_EQ(Preferences::device().getInt("numberOfGamesPlayed"), 1);
}

TEST_F(RunController, riseBecomesScoreRoundedUp) {
    startRun();
    body.setGravityScale(0);
    float before = game.score;
    struct Case {
        float rise, points;
    };
    for (Case c : {Case{0.01f, 1}, Case{2.3f, 3}, Case{1.0f, 1}}) {
        riseBy(c.rise);
        EXPECT_FLOAT_EQ(game.score - before, c.points) << "a rise of " << c.rise;
        before = game.score;
    }
    riseBy(-1.0f);
    EXPECT_FLOAT_EQ(game.score, before) << "sinking scores nothing";
}

// The multipliers live on two objects, the controller and the achievements. With 2 and 3 a product
// pays 6 where a sum would pay 5, so the values tell the two apart.
TEST_F(RunController, every200UnitsPayTheProductOfBothMultipliersAndDropTheExcess) {
    startRun();
    game.multiplier = 2;
    achievements.pressedScoreMultiplier = 3;
    riseBy(199);
    EXPECT_FLOAT_EQ(game.gems, 0);
    riseBy(4); // the counter stands at 203: six gems, and the 3 over 200 are dropped
    EXPECT_FLOAT_EQ(game.gems, 6);
    EXPECT_FLOAT_EQ(game.gemsCounter, 0);
    riseBy(196);
    EXPECT_FLOAT_EQ(game.gems, 6) << "the dropped excess does not count towards the next gem";
}

TEST_F(RunController, playTimeCountsOnlyWhileRunningAtFullSpeed) {
    startRun();
    float start = game.time;
    h.stepSeconds(1.0);
    // The tolerance is two frames of 1/60 s.
    EXPECT_NEAR(game.time - start, 1.0f, 1.0f / 30);
    Time::setTimeScale(0);
    float frozen = game.time;
    h.step(30);
    EXPECT_FLOAT_EQ(game.time, frozen);
}

// The first frame creates the stored entry. 152.2 is then kept as 153, and a later 10 changes
// nothing.
TEST_F(RunController, theBestScoreIsCreatedAtZeroAndKeptAsTheCeiling) {
    h.step(1);
    ASSERT_TRUE(Preferences::device().hasKey("score"));
    EXPECT_FLOAT_EQ(Preferences::device().getFloat("score"), 0);
    game.score = 152.2f;
    game.highScoreData();
    EXPECT_FLOAT_EQ(Preferences::device().getFloat("score"), 153);
    game.score = 10;
    game.highScoreData();
    EXPECT_FLOAT_EQ(game.highScore, 153) << "a lower score keeps the best";
}

// Both calls use a score of 40, so the second one does not beat the best that the first stored.
// The token alone makes the difference between no request and one in flight.
TEST_F(RunController, aScoreGoesToTheBackendOnlyWithAnAccountsToken) {
    h.step(1);
    test::LogCapture log;
    HttpClient& client = ServerComponent::Instance().client();
    game.score = 40;
    game.highScoreData();
    EXPECT_EQ(client.inFlight(), 0u);
    EXPECT_TRUE(log.contains("score not submitted: no player token yet"));
    Preferences::device().setString("playerToken", "a-token");
    game.highScoreData();
    EXPECT_EQ(client.inFlight(), 1u);
    // Stops the request so that it is not left running on the shared server component after the
    // test.
    ServerComponent::Instance().stopAll();
}

// A time scale of 0 does not tell a paused run from the menu, which is frozen as well; pausedAway
// does. A focus change is posted, then takes effect in the next step.
TEST_F(RunController, losingFocusFreezesTheRunningGameOnlyUntilTheNextTouch) {
    h.step(1);
    h.engine().postApplicationFocus(false);
    h.step(1);
    EXPECT_EQ(Time::timeScale(), 0) << "the menu is frozen anyway";
    EXPECT_FALSE(game.pausedAway());
    startRun();
    h.engine().postApplicationFocus(false);
    h.step(1);
    EXPECT_EQ(Time::timeScale(), 0);
    EXPECT_TRUE(game.pausedAway());
    h.engine().postApplicationFocus(true);
    h.step(1);
    EXPECT_EQ(Time::timeScale(), 0) << "the focus that returns does not resume by itself";
    h.input().tap(h.frame() + 1, {270, 480});
    h.step(2);
    EXPECT_EQ(Time::timeScale(), 1);
    EXPECT_FALSE(game.pausedAway());
}

TEST(CanvasNumbers, generalNumberPrintsWholeValuesWithoutDecimals) {
    EXPECT_EQ(generalNumber(153), "153");
    // Round numbers keep their zeros: a best of 10 or 3000 is not 1e+01 or 3e+03.
    EXPECT_EQ(generalNumber(10), "10");
    EXPECT_EQ(generalNumber(3000), "3000");
    EXPECT_EQ(generalNumber(-20), "-20");
    EXPECT_EQ(generalNumber(1.5f), "1.5");
    // 1.01 has no exact single-precision value, so the text must be rounded to hide the
    // difference.
    EXPECT_EQ(generalNumber(1.01f), "1.01");
    EXPECT_EQ(generalNumber(0), "0");
}

} // namespace
