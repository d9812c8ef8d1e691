/*
 * Drives one balloon frame by frame with scripted touches and checks its velocity, its glow sizes
 * and the freeze after its death. Input is scheduled for the next frame before stepping, so the
 * first step after a press or release already shows its effect. Expected values come from the
 * fixture's own constants, not from fixed numbers.
 */
#include "RunFixture.h"

#include "platform/core/Time.h"

#include <gtest/gtest.h>

using namespace updraft;

namespace {

struct BalloonControl : ::testing::Test, test::RunFixture {};

// The expected value is summed one step at a time, as the balloon gains it. The cap is tested
// before each gain, so the last one may carry the velocity past the cap, by less than one step.
TEST_F(BalloonControl, holdingGainsOneStepAFrameUpToTheCap) {
    startRun();
    h.input().pressAtFrame(h.frame() + 1, {270, 480});
    const float cap = 10 * maxVelocity;
    int frames = 0;
    float expected = 0;
    while (expected < cap) {
        h.step(1);
        ++frames;
        expected += step();
        ASSERT_NEAR(balloon.velocity, expected, 1e-4f) << "frame " << frames;
    }
    h.step(20);
    EXPECT_NEAR(balloon.velocity, expected, 1e-4f) << "it stays where it passed the cap";
    EXPECT_LT(balloon.velocity - cap, step());
    // Released, it loses a step a frame and never goes below zero.
    h.input().releaseAtFrame(h.frame() + 1);
    h.step(1);
    EXPECT_NEAR(balloon.velocity, expected - step(), 1e-4f);
    h.step(200);
    EXPECT_EQ(balloon.velocity, 0);
}

TEST_F(BalloonControl, theBodyRisesAtTheBalloonsVelocity) {
    startRun();
    balloon.velocity = 3;
    h.input().pressAtFrame(h.frame() + 1, {270, 480});
    h.step(1);
    // Set again because the frame that took the press has already changed the velocity; the
    // measured half second then starts from exactly 3.
    balloon.velocity = 3;
    float y0 = balloonObject.transform().position().y;
    h.stepSeconds(0.5);
    float rise = balloonObject.transform().position().y - y0;
    EXPECT_GT(rise, 1.0f);
    EXPECT_NEAR(body.velocity().x, 0, 1e-5f) << "never sideways";
}

// Press and release fall on the same frame, so the balloon must handle both in it. At most one
// step of velocity may remain.
TEST_F(BalloonControl, aTapWithinOneFrameEndsWithTheBurnerOff) {
    startRun();
    h.input().pressAtFrame(h.frame() + 1, {270, 480});
    h.input().releaseAtFrame(h.frame() + 1);
    h.step(3);
    EXPECT_FALSE(balloon.move);
    EXPECT_LE(balloon.velocity, step());
}

TEST_F(BalloonControl, glowsGrowWhileHeldAndShrinkBackToRest) {
    startRun();
    h.input().pressAtFrame(h.frame() + 1, {270, 480});
    h.step(1);
    float big = balloon.bigGlow->transform().localScale().x;
    h.step(1);
    EXPECT_NEAR(balloon.bigGlow->transform().localScale().x - big, 0.001f * 2.5f * glowSpeed, 1e-5f);
    h.step(600);
    float grown = balloon.bigGlow->transform().localScale().x;
    // The limit allows one frame's growth on top, since the glow may pass its maximum by the step
    // that reaches it.
    EXPECT_LE(grown, 3 * maxGlowSize + 0.001f * 2.5f * glowSpeed) << "the big glow stops past 3 × the maximum";
    EXPECT_LE(balloon.smallGlow->transform().localScale().x, 6 * maxGlowSize * 0.25f + 0.001f * glowSpeed / 4);
    h.input().releaseAtFrame(h.frame() + 1);
    h.step(2);
    // Both frames shrink the glow, the first being the one that takes the release. Each takes off
    // 0.001 × 4 / 1.5 × glowSpeed, slightly more than the 2.5 it gains while held.
    EXPECT_NEAR(grown - balloon.bigGlow->transform().localScale().x, 2 * 0.001f * 4 * glowSpeed / 1.5f, 1e-4f);
    h.step(2000);
    EXPECT_LE(balloon.bigGlow->transform().localScale().x, 1.0f);
    EXPECT_GT(balloon.bigGlow->transform().localScale().x, 1.0f - 0.03f) << "it ends at about its resting size";
    EXPECT_LE(balloon.smallGlow->transform().localScale().x, 0.5f);
}

TEST_F(BalloonControl, deathFreezesTheWorldAQuarterSecondLaterEvenAfterAPauseResumes) {
    startRun();
    balloon.die();
    h.step(1);
    EXPECT_EQ(Time::timeScale(), 1);
    h.engine().postApplicationFocus(false); // the player steps away before the end step is done
    h.step(1);
    EXPECT_EQ(Time::timeScale(), 0);
    h.stepSeconds(1);
    EXPECT_EQ(Time::timeScale(), 0) << "the waiting end step does not advance while paused";
    h.input().tap(h.frame() + 1, {270, 480}); // the touch that resumes restarts time
    h.step(2);
    EXPECT_EQ(Time::timeScale(), 1);
    // The quarter second of waiting plus two frames of margin, counted in game time that runs
    // again since the touch.
    h.stepSeconds(0.25 + 2 * test::EngineHarness::frameDelta);
    EXPECT_EQ(Time::timeScale(), 0) << "the end step freezes time again";
    EXPECT_EQ(balloon.velocity, 0);
}

} // namespace
