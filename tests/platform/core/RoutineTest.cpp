/*
 * Checks when coroutine routines resume, stop and fail. Runner's routines await a time, a frame or
 * another routine and then record a label with the frame number, so expected values can be worked
 * out from 1/60 s frames. Starting a routine runs it at once up to its first await, and later
 * steps of the harness resume it. Routines belong to their component and end when its object is
 * switched off or destroyed.
 */
#include "support/EngineHarness.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace updraft;
using updraft::test::EngineHarness;
using updraft::test::LogCapture;

namespace {

// A component whose routines write what they reach, with the frame number.
struct Runner : Component {
    std::vector<std::string> reached;
    void mark(const std::string& what) { reached.push_back(what + "@" + std::to_string(Time::frameCount())); }

    Routine gameWait(double seconds) {
        co_await waitSeconds(seconds);
        mark("game");
    }
    Routine realWait(double seconds) {
        co_await waitRealtime(seconds);
        mark("real");
    }
    Routine frames(int count) {
        for (int i = 0; i < count; ++i) {
            co_await nextFrame();
            mark("frame");
        }
    }
    Routine endOfFrameWait() {
        co_await endOfFrame();
        mark("eof");
    }
    Routine child() {
        co_await waitSeconds(0.1);
        mark("child");
    }
    Routine parent() {
        mark("parent-start");
        co_await child();
        mark("parent-end");
    }
    // Throws after an await, so the exception appears while the engine resumes the routine and not
    // inside startRoutine.
    Routine failing() {
        co_await nextFrame();
        throw std::runtime_error("prize list is empty");
    }
};

struct RoutineFixture : ::testing::Test {
    // Must stay declared before runner, whose initialiser uses it to create the object.
    EngineHarness h;
    Runner& runner = h.object("Runner").addComponent<Runner>();
};

TEST_F(RoutineFixture, gameTimeWaitsStandStillAtTimeScaleZeroWhileRealTimeWaitsGoOn) {
    h.step(); // frame 1
    Time::setTimeScale(0);
    runner.startRoutine(runner.gameWait(0.25));
    runner.startRoutine(runner.realWait(0.25));
    h.step(60);
    EXPECT_EQ(runner.reached, (std::vector<std::string>{"real@16"})) << "frame 1 + 15 frames of 1/60 s = 0.25 s";
    Time::setTimeScale(1);
    // 14 frames are 0.2333 s and the 15th reaches 0.25 s. The game clock stood still up to frame
    // 61, so the wait ends in frame 61 + 15 = 76.
    h.step(14);
    EXPECT_EQ(runner.reached.size(), 1u) << "0.2333 s of game time: not yet";
    h.step();
    EXPECT_EQ(runner.reached.back(), "game@76");
}

// Both sides of a threshold: a 0.1 s wait resumes at the first frame that reached it.
TEST(Routine, waitResumesOnTheFirstFrameAtOrPastItsEnd) {
    struct Case {
        double seconds;
        uint64_t resumedFrame; // started in frame 1 (t = 1/60)
    };
    // A wait of 0 still gives up the current frame. 0.1 s is six frames after frame 1, so frame 7.
    // 0.11 s is 6.6 frames, rounded up to seven, so frame 8.
    for (Case c : {Case{0.0, 2}, Case{1.0 / 60, 2}, Case{0.1, 7}, Case{0.11, 8}}) {
        EngineHarness fresh;
        auto& r = fresh.object("R").addComponent<Runner>();
        fresh.step();
        r.startRoutine(r.realWait(c.seconds));
        fresh.step(10);
        ASSERT_EQ(r.reached.size(), 1u) << c.seconds;
        EXPECT_EQ(r.reached[0], "real@" + std::to_string(c.resumedFrame)) << c.seconds;
    }
}

TEST_F(RoutineFixture, nextFrameAndEndOfFrame) {
    h.step();
    runner.startRoutine(runner.frames(3));
    runner.startRoutine(runner.endOfFrameWait());
    EXPECT_TRUE(runner.reached.empty());
    h.step(); // the end-of-frame wait was asked outside a frame phase: it resumes in frame 2
    h.step(2);
    // In frame 2 the nextFrame wait resumes before the end-of-frame one, so the order of the
    // entries matters as well.
    EXPECT_EQ(runner.reached, (std::vector<std::string>{"frame@2", "eof@2", "frame@3", "frame@4"}));
}

TEST_F(RoutineFixture, stoppedByNameNeverResumes) {
    runner.startRoutine(runner.frames(100), "Ticker");
    // 0.05 s is three frames, so this routine is still waiting when Ticker is stopped after frame
    // 2.
    runner.startRoutine(runner.gameWait(0.05), "Other");
    h.step(2);
    EXPECT_TRUE(runner.isRoutineRunning("Ticker"));
    runner.stopRoutine("Ticker");
    EXPECT_FALSE(runner.isRoutineRunning("Ticker"));
    // Ticker alone has written so far, so the size of the list equals its tick count.
    size_t ticks = runner.reached.size();
    h.step(10);
    EXPECT_EQ(
        std::count_if(runner.reached.begin(), runner.reached.end(), [](auto& s) { return s.rfind("frame", 0) == 0; }),
        static_cast<long>(ticks));
    EXPECT_EQ(runner.reached.back().substr(0, 4), "game") << "the other routine went on";
}

TEST_F(RoutineFixture, destroyedObjectsRoutinesNeverResumeEvenAtTheEndOfThatFrame) {
    h.step();
    runner.startRoutine(runner.frames(100));
    runner.startRoutine(runner.endOfFrameWait());
    std::vector<std::string>* reached = &runner.reached;
    size_t before = reached->size();
    destroy(runner.gameObject());
    // The routines end with the destroy request itself, without waiting for the object to go at
    // the end of the frame.
    EXPECT_EQ(h.engine().routines().runningCount(), 0u);
    // The last point at which the list may be read: it belongs to the runner, which the next step
    // frees.
    EXPECT_EQ(reached->size(), before);
    h.step(5);
    EXPECT_EQ(h.engine().routines().runningCount(), 0u);
}

TEST_F(RoutineFixture, deactivationStopsRoutinesAndStartingOnAnInactiveObjectIsRefused) {
    LogCapture log;
    runner.startRoutine(runner.frames(100), "Ticker");
    h.step(2);
    runner.gameObject().setActive(false);
    // Off and on again within one frame still ends the routine, and reactivating does not bring it
    // back.
    runner.gameObject().setActive(true);
    size_t count = runner.reached.size();
    h.step(3);
    EXPECT_EQ(runner.reached.size(), count);

    runner.gameObject().setActive(false);
    // The result converts to false when the routine is refused, and the log names both routine and
    // component.
    EXPECT_FALSE(runner.startRoutine(runner.frames(1), "Late"));
    EXPECT_TRUE(log.contains("routine \"Late\" of Runner not started"));
}

TEST_F(RoutineFixture, awaitingARoutineRunsItToItsEnd) {
    runner.startRoutine(runner.parent(), "Parent");
    // Five frames are 0.083 s, short of the child's 0.1 s, so the list holds just "parent-start".
    h.step(5);
    EXPECT_EQ(runner.reached.size(), 1u);
    h.step(2); // 0.1 s after frame 0
    ASSERT_EQ(runner.reached.size(), 3u);
    EXPECT_EQ(runner.reached[1].substr(0, 6), "child@");
    EXPECT_EQ(runner.reached[2].substr(0, 11), "parent-end@");
    EXPECT_EQ(runner.reached[1].substr(6), runner.reached[2].substr(11)) << "same frame";
    // Stopping the parent by name also ends the routine it awaits.
    runner.startRoutine(runner.parent(), "Parent");
    // Stopped before any frame runs. The restart had already written "parent-start", the fourth
    // entry, and nothing may follow it.
    runner.stopRoutine("Parent");
    h.step(20);
    EXPECT_EQ(runner.reached.size(), 4u);
}

TEST_F(RoutineFixture, aThrowingRoutineEndsAloneAndIsLogged) {
    LogCapture log;
    runner.startRoutine(runner.failing(), "Spin");
    runner.startRoutine(runner.frames(3));
    h.step(4);
    EXPECT_TRUE(log.contains("routine \"Spin\" of Runner on \"Runner\" failed: prize list is empty"));
    // The other routine still gets its three frames, although the failing one threw in the first.
    EXPECT_EQ(runner.reached.size(), 3u);
}

} // namespace
