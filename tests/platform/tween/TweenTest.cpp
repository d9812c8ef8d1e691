/*
 * Runs tweens on the harness clock, where a step is a sixtieth of a second, and checks the values
 * on the way, the frame of the end and the completion callback. Durations are therefore counted in
 * frames: 0.4 s is 24 steps. Several tests stop one step short of the end, check that the tween is
 * still running, and then take the last step. The shakes seed the random generator first so that
 * their paths repeat.
 */
#include "platform/tween/Tween.h"

#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "support/EngineHarness.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace updraft;
using updraft::test::EngineHarness;

namespace {

TEST(Shake, wandersWithinItsStrengthAndEndsWhereItStarted) {
    EngineHarness h;
    Random::seed(7);
    auto& camera = h.object("Main Camera");
    const Vec3 start{1, 5, -10};
    camera.transform().setPosition(start);
    auto shake = Tween::shakePosition(camera.transform(), 0.4f, 0.2f, 10, 90, false, true);
    float farthest = 0;
    // Stops at 23 of the 24 frames, so the tween must still be active after the loop; the single
    // step further down ends it.
    for (int frame = 0; frame < 23; ++frame) {
        h.step();
        Vec3 p = camera.transform().position();
        farthest = std::max(farthest, (p - start).length());
        EXPECT_FLOAT_EQ(p.z, start.z);
        // The small extra allows for float rounding when a waypoint lies at full strength.
        EXPECT_LE((p - start).length(), 0.2f + 1e-5f);
    }
    EXPECT_GT(farthest, 0.05f) << "it did shake";
    EXPECT_TRUE(shake.isActive()) << "0.4 s is 24 frames";
    h.step();
    EXPECT_FALSE(shake.isActive());
    EXPECT_EQ(camera.transform().position(), start);
}

TEST(Shake, fadingOutMakesTheLastMovesSmallerAndSnappingKeepsWholeUnits) {
    EngineHarness h;
    Random::seed(3);
    auto& object = h.object("Shaken");
    // The first flag snaps waypoints to whole units and the second fades the shake out, so this
    // run snaps at constant strength and the later one does the reverse.
    Tween::shakePosition(object.transform(), 1.0f, 3.0f, 10, 90, true, false);
    for (int frame = 0; frame < 60; ++frame) {
        h.step();
        // Snapping can push a point beyond the strength: (2.6, 1.5) is within 3 of the origin but
        // rounds to (3, 2), which is 3.6 away. No component passes 3, so the corner (3, 3) at
        // about 4.24 is the limit.
        Vec3 p = object.transform().position();
        // Between two whole waypoints the path is a straight line; at a waypoint it is whole.
        EXPECT_LE(p.length(), 3.0f * std::sqrt(2.0f) + 1e-4f);
    }
    EXPECT_EQ(object.transform().position(), Vec3{});

    Random::seed(3);
    Tween::shakePosition(object.transform(), 1.0f, 1.0f, 10, 90, false, true);
    // Ten moves in 60 frames take six frames each, so 54 steps finish nine of them. The object
    // began this shake at the origin, so its length is its distance from the start.
    h.step(54); // the last move's start: reach of at most 1/10 of the strength
    EXPECT_LE(object.transform().position().length(), 0.2f + 1e-4f);
}

// One clock setup and the number of frames, counted from the tween's creation, after which it must
// complete.
struct ScaleCase {
    const char* why;
    bool realTime;
    double timeScale;
    int framesToEnd; // 0: never ends
};

class ScaleTween : public ::testing::TestWithParam<ScaleCase> {};
// GoogleTest finds this by argument lookup, so it has to stay in the namespace of ScaleCase;
// without it a failure would print the struct's raw bytes.
void PrintTo(const ScaleCase& c, std::ostream* out) { *out << c.why; }

TEST_P(ScaleTween, callbackRunsOnceAtTheEnd) {
    const ScaleCase& c = GetParam();
    EngineHarness h;
    auto& holder = h.object("Holder");
    holder.transform().setLocalScale({2, 2, 2});
    Time::setTimeScale(c.timeScale);
    int calls = 0;
    uint64_t endedAt = 0;
    Tween::scaleTo(holder.transform(), {1, 1, 1}, 0.4f).setRealTime(c.realTime).onComplete([&] {
        ++calls;
        endedAt = h.frame();
        EXPECT_EQ(holder.transform().localScale(), (Vec3{1, 1, 1})) << "the end value is in place";
    });
    // No step lies between creating the tween and this reading, so the difference to `endedAt` is
    // the tween's length in frames.
    uint64_t made = h.frame();
    h.step(60);
    // The frozen case has to leave here: `endedAt` would still be 0, and subtracting `made` from
    // it is unsigned.
    if (c.framesToEnd == 0) {
        EXPECT_EQ(calls, 0) << c.why;
        EXPECT_EQ(holder.transform().localScale(), (Vec3{2, 2, 2}));
        return;
    }
    EXPECT_EQ(calls, 1) << c.why;
    // At half speed a frame advances game time by 1/120 s, so 0.4 s needs 48 frames, still within
    // the 60 stepped above.
    EXPECT_EQ(endedAt - made, static_cast<uint64_t>(c.framesToEnd)) << c.why;
}

INSTANTIATE_TEST_SUITE_P(Clocks, ScaleTween,
                         ::testing::Values(ScaleCase{"game time: 0.4 s is 24 frames", false, 1, 24},
                                           ScaleCase{"game time at half speed: twice the frames", false, 0.5, 48},
                                           ScaleCase{"game time while frozen: never", false, 0, 0},
                                           ScaleCase{"real time while frozen: 24 frames", true, 0, 24}));

TEST(ScaleTween, chainedTweensRunOneAfterTheOtherAndMoveThroughTheValues) {
    EngineHarness h;
    auto& holder = h.object("Holder");
    holder.transform().setLocalScale({0, 0, 0});
    bool cleared = false;
    Tween::scaleTo(holder.transform(), {1, 1, 1}, 0.4f).setEase(Ease::Linear).onComplete([&] {
        Tween::scaleTo(holder.transform(), {3, 3, 3}, 0.4f).onComplete([&] { cleared = true; });
    });
    h.step(12);
    EXPECT_NEAR(holder.transform().localScale().x, 0.5f, 1e-4f) << "linear: half way at half time";
    // 12 + 12 + 23 makes 47 frames. The first tween ends on frame 24 and its callback creates the
    // second, which runs on frames 25 to 48, so one frame is left.
    h.step(12 + 23);
    EXPECT_FALSE(cleared) << "the second tween moves from the frame after the first ended: 24 frames";
    h.step();
    EXPECT_TRUE(cleared);
    EXPECT_EQ(holder.transform().localScale(), (Vec3{3, 3, 3}));
}

TEST(ScaleTween, diesWithItsTargetAndCanBeKilled) {
    EngineHarness h;
    auto& doomed = h.object("Doomed");
    int calls = 0;
    auto tween = Tween::scaleTo(doomed.transform(), {2, 2, 2}, 0.4f).onComplete([&] { ++calls; });
    h.step(5);
    destroy(doomed);
    // The tween had 19 frames to go when its target was destroyed; 30 would have been enough to
    // reach the callback.
    h.step(30);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(tween.isActive());

    auto& kept = h.object("Kept");
    auto killed = Tween::scaleTo(kept.transform(), {2, 2, 2}, 0.4f).onComplete([&] { ++calls; });
    // The callback runs inside this call: the count and the scale are checked before another step
    // is taken.
    Tween::killAll(kept.transform(), true);
    EXPECT_EQ(calls, 1) << "killing with complete jumps to the end";
    EXPECT_EQ(kept.transform().localScale(), (Vec3{2, 2, 2}));
    h.step(30);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(Tween::activeCount(), 0u);
}

} // namespace
