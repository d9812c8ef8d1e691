/*
 * Feeds pointer events to the engine, by script or straight into the input queue, and checks the
 * down, held and up flags after a frame. The flags describe the latest step, so a test pushes its
 * events first, steps, and then reads them.
 */
#include "support/EngineHarness.h"

#include <gtest/gtest.h>

using namespace updraft;
using updraft::test::EngineHarness;

namespace {

struct PointerState {
    bool down, held, up;
    // Lets whole frames, and vectors of them, be compared with EXPECT_EQ.
    bool operator==(const PointerState&) const = default;
};
PointerState now() { return {Input::pointerDown(), Input::pointerHeld(), Input::pointerUp()}; }

TEST(Input, scriptedPressHoldAndReleaseByFrame) {
    EngineHarness h;
    h.input().pressAtFrame(3, {100, 200});
    h.input().releaseAtFrame(6);
    std::vector<PointerState> seen;
    for (int i = 0; i < 7; ++i) {
        h.step();
        seen.push_back(now());
    }
    // Entry i is frame i + 1. Down shows in frame 3 alone, held covers frames 3 to 5, and up shows
    // in frame 6 with held already false.
    std::vector<PointerState> expected = {{false, false, false}, {false, false, false}, {true, true, false},
                                          {false, true, false},  {false, true, false},  {false, false, true},
                                          {false, false, false}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(Input::pointerPosition(), (Vec2{100, 200}));
}

TEST(Input, aTapWithinOneFrameIsSpreadOverTwoFrames) {
    EngineHarness h;
    Input::push({InputEvent::Type::PointerDown, PointerSource::Mouse, {10, 10}});
    // Both events are queued before one step. The release waits a frame, so code polling the held
    // flag still sees the tap.
    Input::push({InputEvent::Type::PointerUp, PointerSource::Mouse, {10, 10}});
    h.step();
    EXPECT_EQ(now(), (PointerState{true, true, false}));
    h.step();
    EXPECT_EQ(now(), (PointerState{false, false, true}));
}

TEST(Input, mouseTouchAndSpaceBarAreOneTouch) {
    EngineHarness h;
    Input::push({InputEvent::Type::PointerDown, PointerSource::SpaceBar});
    h.step();
    Input::push({InputEvent::Type::PointerDown, PointerSource::Mouse, {5, 5}});
    h.step();
    EXPECT_EQ(now(), (PointerState{false, true, false})) << "a second source adds no second press";
    // The press is shared by its sources: it ends when the last one lets go, so this release gives
    // no up.
    Input::push({InputEvent::Type::PointerUp, PointerSource::SpaceBar});
    h.step();
    EXPECT_EQ(now(), (PointerState{false, true, false})) << "still held by the mouse";
    Input::push({InputEvent::Type::PointerUp, PointerSource::Mouse, {5, 5}});
    h.step();
    EXPECT_EQ(now(), (PointerState{false, false, true}));
}

TEST(Input, scriptedPressAtARealTime) {
    EngineHarness h;
    h.input().pressAtTime(0.5);
    // 0.48 s is 28.8 frames, rounded up to 29. The next frame is number 30, at exactly 0.5 s, and
    // must already see the press.
    h.stepSeconds(0.48); // 29 frames: t = 0.483 s
    EXPECT_FALSE(Input::pointerHeld());
    h.step();
    EXPECT_TRUE(Input::pointerDown());
    EXPECT_EQ(Time::frameCount(), 30u);
}

} // namespace
