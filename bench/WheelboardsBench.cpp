#include "backend/LeaderboardRecords.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "rewards/WheelManager.h"
#include "rewards/WheelOfFortune.h"
#include "social/LeaderBoardManager.h"
#include "social/LeaderboardRows.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace updraft;

namespace {

Canvas& benchCanvas(Engine& engine, const char* scene) {
    SceneManager::registerScene(scene, [](Scene&) {});
    engine.loadFirstScene(scene);
    Input::setScreenSize({1080, 1920});
    auto& object = GameObject::create("Canvas");
    object.addComponent<RectTransform>();
    return object.addComponent<Canvas>();
}

// One frame of the daily wheel turning, its pegs knocking the pointer: the layout of its
// panel, the physics of the pegs and the spin step, without drawing. Goal: under 2 ms a frame.
void BM_DailyWheelSpinFrame(benchmark::State& state) {
    Engine engine;
    Canvas& canvas = benchCanvas(engine, "BenchWheel");
    WheelManager& wheel = buildWheelOfFortune(canvas.transform());
    Time::setTimeScale(1);
    wheel.gameObject().setActive(true);
    engine.frame(1.0 / 60.0);
    wheel.spin();
    for (auto _ : state) {
        engine.frame(1.0 / 60.0);
        if (wheel.rewarded) { // spin again from the start
            wheel.rewarded = false;
            wheel.currentLocation = 0;
            wheel.speed = wheel.baseSpeed;
        }
    }
}
BENCHMARK(BM_DailyWheelSpinFrame)->Unit(benchmark::kMicrosecond);

// The menu's leaderboard taking an answer of 25 players, the player's own among them: the
// rows cloned, filled and laid out in the frame that follows (and the previous board's rows
// destroyed). Goal: under 8 ms.
void BM_LeaderboardTwentyFiveRows(benchmark::State& state) {
    registerLeaderboardPrefabs();
    Engine engine;
    Canvas& canvas = benchCanvas(engine, "BenchBoard");
    LeaderBoardManager& board = buildLeaderBoardPanel(canvas.transform(), canvas);
    engine.frame(1.0 / 60.0);
    LeaderboardResponse answer;
    answer.result = "success";
    answer.data.emplace();
    answer.data->users.emplace();
    for (int i = 0; i < 25; ++i)
        answer.data->users->push_back(
            {"Player " + std::to_string(i + 1), std::to_string(5000 - 37 * i), "", "", "", i == 19});
    for (auto _ : state) {
        state.PauseTiming();
        board.setLeaderboardWorld(); // clears the list (and switches the board back and forth)
        board.setLeaderboardWeekly();
        engine.frame(1.0 / 60.0);
        state.ResumeTiming();
        board.success(answer);
        engine.frame(1.0 / 60.0);
    }
}
BENCHMARK(BM_LeaderboardTwentyFiveRows)->Unit(benchmark::kMicrosecond);

} // namespace
