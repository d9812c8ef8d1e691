#include "platform/core/Random.h"
#include "run/AutoPlayer.h"
#include "run/GameManager.h"
#include "scenes/Scenes.h"
#include "support/CountingAllocator.h"
#include "support/EngineHarness.h"

#include <gtest/gtest.h>

#include <string>

using namespace updraft;
using updraft::test::CountingAllocator;
using updraft::test::EngineHarness;

namespace {

bool running() { return GameManager::Instance && GameManager::Instance->playing; }

// Steps frames of the real game scene, without drawing, while a run is on; how many of them
// allocated on the heap and what they made. A frame that ends or starts a run is not steady
// (the game-over panel, the scene's reload) and is left out.
struct FrameCount {
    int steady = 0;
    int allocating = 0;
    std::string detail; // "frame: allocations" of the frames that allocated
};

FrameCount countRunningFrames(EngineHarness& h, int frames) {
    FrameCount result;
    for (int i = 0; i < frames; ++i) {
        const bool wasRunning = running();
        CountingAllocator::start();
        h.step();
        const uint64_t made = CountingAllocator::stop();
        if (!wasRunning || !running()) continue;
        ++result.steady;
        if (made == 0) continue;
        ++result.allocating;
        result.detail += " " + std::to_string(h.frame()) + ": " + std::to_string(made) + ";";
    }
    return result;
}

// The bot plays the game (holding and letting go, the course recycling its rows and pools),
// and 95 % of the frames of a run allocate nothing: the engine and the game reuse what every
// frame needs. Set UPDRAFT_ALLOCATION_TRACE=1 to print the call stack of each allocation.
TEST(Game3SteadyFrames, aRunPlayedByTheBotAllocatesInAtMostOneFrameInTwenty) {
    registerGameContent();
    Random::seed(22);
    EngineHarness h("Game3");
    AutoPlayer& bot = AutoPlayer::ensure("AutoPlayer");
    bot.runsWanted = 1 << 30;
    bot.onRunEnded = [](const AutoPlayResult&) {};
    ASSERT_TRUE(h.stepUntil(running, 600)) << "the bot starts a run";
    h.step(120); // the first rows, pools and caches fill

    FrameCount count = countRunningFrames(h, 900);
    ASSERT_GE(count.steady, 600) << "the run goes on";
    RecordProperty("steadyFrames", count.steady);
    RecordProperty("allocatingFrames", count.allocating);
    EXPECT_LE(count.allocating * 20, count.steady)
        << count.allocating << " of " << count.steady << " frames allocated:" << count.detail;
}

} // namespace
