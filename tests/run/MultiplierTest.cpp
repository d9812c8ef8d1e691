/*
 * Covers the long-press multiplier from the held touch to what it drives: the badge, the trail,
 * the gems and the badge's pop. The fixture hangs a badge and a trail on the balloon, and the
 * tests hold a simulated touch for a stretch of game time. Only the first test skips the touch and
 * sets the held time directly, to reach exact limits. A release and a death both put the
 * multiplier back to 1.
 */
#include "RunFixture.h"

#include "platform/core/Time.h"
#include "platform/render/TrailRenderer.h"
#include "platform/render/WorldText.h"
#include "run/MultiplierFlourish.h"
#include "support/OffscreenDisplay.h"

#include <gtest/gtest.h>

using namespace updraft;

namespace {

// The run fixture with the balloon's badge and a line trail one second long.
struct LongPress : ::testing::Test, test::RunFixture {
    static constexpr float fullTrail = 1.0f;
    GameObject& badge = GameObject::create("LongPress", &balloonObject.transform());
    WorldText& badgeText = badge.addComponent<WorldText>("");
    TrailRenderer& trail = GameObject::create("Trail", &balloonObject.transform()).addComponent<TrailRenderer>();

    LongPress() {
        // Badge and trail start out off, so a test that finds them on knows that the press did it.
        badge.setActive(false);
        balloon.longPressContainer = &badge;
        balloon.longPress = &badgeText;
        trail.time = fullTrail;
        trail.setEnabled(false);
        balloon.trail = &trail;
        // A minimum of one second makes the first visible badge x1; a test below lowers it to
        // reach x0.
        achievements.pressedMinimum = 1;
    }
    // Holds the touch from the next frame on, for `seconds` of game time.
    void holdFor(double seconds) {
        h.input().pressAtFrame(h.frame() + 1, {270, 480});
        h.step(1);
        // The step above has already played one frame of the hold, so it is taken off the time
        // that remains.
        h.stepSeconds(seconds - test::EngineHarness::frameDelta);
    }
    // Starts the run and waits out the trail fade that its first release began, so that the
    // trail's length is the long press's alone.
    void startRunAndSettle() {
        startRun();
        // The fade takes 0.01 s off the trail each frame, so a full trail of 1 s needs 100 frames;
        // 120 leave some to spare.
        h.step(120);
    }
    std::string badgeShown() const { return badge.activeSelf() ? badgeText.text() : "(hidden)"; }
};

TEST_F(LongPress, theMultiplierIsTheWholeSecondsHeldBeyondAStrictMinimum) {
    h.step(1);
    struct Case {
        float held;
        int multiplier;
        const char* badge;
        const char* why;
    };
    for (Case c : {Case{0.9f, 1, "(hidden)", "short of the minimum"},
                   Case{1.0f, 1, "(hidden)", "at the minimum exactly: not yet"}, Case{1.01f, 1, "x1", "just past it"},
                   Case{2.9f, 2, "x2", "truncated, not rounded"}, Case{3.5f, 3, "x3", "three whole seconds"},
                   Case{42.7f, 42, "x42", "no upper limit"}}) {
        // Clears what the row before left, so that a badge still showing cannot pass for this
        // row's result.
        achievements.endLongPressCount();
        // Set directly because stepping frames cannot hit 1.0 exactly, and that is the value that
        // proves the minimum is strict.
        achievements.pressedTime = c.held;
        achievements.getPressScoreMultiplier();
        EXPECT_EQ(achievements.pressedScoreMultiplier, c.multiplier) << c.why;
        EXPECT_EQ(badgeShown(), c.badge) << c.why;
    }
}

TEST_F(LongPress, holdingRaisesItAndReleasingResetsIt) {
    startRunAndSettle();
    holdFor(0.9);
    EXPECT_TRUE(achievements.fingerOnScreen);
    EXPECT_NEAR(achievements.pressedTime, 0.9f, 0.02f) << "game seconds held";
    EXPECT_EQ(badgeShown(), "(hidden)");
    // The hold is now 1.1 s, and the next step takes it to 2.1 s; each stop lies a little past a
    // whole second to stay clear of frame rounding.
    h.stepSeconds(0.2);
    EXPECT_EQ(achievements.pressedScoreMultiplier, 1);
    EXPECT_EQ(badgeShown(), "x1");
    h.stepSeconds(1.0);
    EXPECT_EQ(achievements.pressedScoreMultiplier, 2);
    EXPECT_EQ(badgeShown(), "x2");
    EXPECT_NEAR(trail.time, fullTrail * 0.5f, 1e-5f) << "multiplier 2: half the trail";

    h.input().releaseAtFrame(h.frame() + 1);
    h.step(1);
    EXPECT_EQ(achievements.pressedScoreMultiplier, 1);
    EXPECT_EQ(achievements.pressedTime, 0);
    EXPECT_FALSE(achievements.fingerOnScreen);
    EXPECT_EQ(badgeShown(), "(hidden)");
}

TEST_F(LongPress, releasingAtFourStartsTheTrailFade) {
    startRunAndSettle();
    holdFor(4.02);
    ASSERT_EQ(achievements.pressedScoreMultiplier, 4);
    EXPECT_FLOAT_EQ(trail.time, fullTrail) << "4 and more: the full trail";
    EXPECT_TRUE(trail.enabled());
    h.input().releaseAtFrame(h.frame() + 1);
    // Three frames of fading take about 0.03 s, which must show as shorter than full but stay
    // within the 0.05 s allowed.
    h.step(3);
    EXPECT_EQ(achievements.pressedScoreMultiplier, 1);
    EXPECT_LT(trail.time, fullTrail);
    EXPECT_GT(trail.time, fullTrail - 0.05f) << "it fades by 0.01 s a frame";
    h.step(120);
    EXPECT_FALSE(trail.enabled());
}

TEST_F(LongPress, aMinimumBelowOneSecondGivesZeroUntilTheFirstFullSecond) {
    // At 0.7 s the hold is past the minimum, but truncating it gives 0, so the badge appears as
    // x0.
    achievements.pressedMinimum = 0.5f;
    startRun();
    holdFor(0.7);
    EXPECT_EQ(achievements.pressedScoreMultiplier, 0);
    EXPECT_EQ(badgeShown(), "x0");
    // Height gems earned in that window are worth nothing.
    body.setGravityScale(0);
    Vec3 p = balloonObject.transform().position();
    // A rise of 201 crosses the 200 units that pay gems. The payment is multiplied by 0, and the
    // emptied counter proves that the threshold was really crossed.
    balloonObject.transform().setPosition({p.x, p.y + 201, p.z});
    h.step(1);
    EXPECT_FLOAT_EQ(game.gems, 0);
    EXPECT_FLOAT_EQ(game.gemsCounter, 0) << "the counter passed 200";
}

TEST_F(LongPress, frozenGameTimeDoesNotCount) {
    startRun();
    holdFor(0.5);
    float held = achievements.pressedTime;
    Time::setTimeScale(0);
    // The touch is still down during these frames, so a count in real time would grow here.
    h.step(120);
    EXPECT_EQ(achievements.pressedTime, held);
    EXPECT_EQ(achievements.pressedScoreMultiplier, 1);
}

TEST_F(LongPress, dyingResetsTheMultiplier) {
    startRun();
    holdFor(2.1);
    ASSERT_EQ(achievements.pressedScoreMultiplier, 2);
    // No frame is stepped before the checks: die() itself must do the reset, though the finger is
    // still on the screen.
    balloon.die();
    EXPECT_EQ(achievements.pressedScoreMultiplier, 1);
    EXPECT_FALSE(achievements.fingerOnScreen);
    EXPECT_EQ(badgeShown(), "(hidden)");
}

} // namespace

// Each rise of the multiplier is felt: the badge pops in large and settles within a quarter
// second, and its number warms with the multiplier; a frame that shows the same number does
// nothing.
TEST_F(LongPress, eachRiseOfTheMultiplierPopsTheBadgeAndWarmsItsNumber) {
    // A resting scale other than 1 shows that the pop is relative to the scene's size: it must
    // exceed 1.5 * 1.2 = 1.8 and come back to 1.5.
    badge.transform().setLocalScale({1.5f, 1.5f, 1});
    auto& flourish = badge.addComponent<MultiplierFlourish>();
    flourish.number = &badgeText;
    startRunAndSettle();
    // x1 appears just after 1 s, so at 1.1 s the pop is about a tenth of a second old and not yet
    // settled.
    holdFor(1.1);
    ASSERT_EQ(badgeShown(), "x1");
    EXPECT_GT(badge.transform().localScale().x, 1.5f * 1.2f) << "x1 arrives with a pop";
    EXPECT_TRUE(test::nearColor(badgeText.color(), Color::white()));
    h.stepSeconds(0.3);
    EXPECT_FLOAT_EQ(badge.transform().localScale().x, 1.5f) << "and settles at the scene's size";
    // The hold has reached 2.1 s, which catches the pop of x2 at the same age as that of x1.
    h.stepSeconds(0.7);
    ASSERT_EQ(badgeShown(), "x2");
    EXPECT_GT(badge.transform().localScale().x, 1.5f * 1.2f) << "x2 pops again";
    EXPECT_TRUE(test::nearColor(badgeText.color(), MultiplierFlourish::colourFor(2)));
    EXPECT_FALSE(test::nearColor(MultiplierFlourish::colourFor(2), Color::white()));
    // At 2.6 s the number is still x2, so the badge has had time to settle and no reason to pop
    // again.
    h.stepSeconds(0.5);
    EXPECT_FLOAT_EQ(badge.transform().localScale().x, 1.5f) << "no pop while the number stays";
}
