#include "Workload.h"

#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/Settings.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Texture.h"
#include "run/AutoPlayer.h"
#include "run/GameManager.h"
#include "scenes/Scenes.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

// The `game3` workload: the real game scene played by the bot, without drawing.
//   - frame cost of a running "Game3" (update plus physics: every frame of 6,000 while a run is
//     on, scene reloads excluded). Goal: under 0.5 ms.
//   - the time to reload "Game3" once its assets are loaded (the frame that tears the old scene
//     down and builds, wakes and first updates the new one). Goal: under 10 ms.
namespace updraft::bench {
namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

int runGame3() {
    auto data = std::filesystem::temp_directory_path() / "updraft-bench-game3";
    std::filesystem::remove_all(data);
    Settings::instance().set("data_dir", data.string());
    registerGameContent();
    // One seed, so that runs before and after a change play the same course.
    Random::seed(22);
    Engine engine;
    engine.ownedSystem<RenderSystem>();
    int runs = 0;
    AutoPlayer& bot = AutoPlayer::ensure("AutoPlayer");
    bot.runsWanted = 1 << 30;
    bot.onRunEnded = [&runs](const AutoPlayResult&) { ++runs; };
    engine.loadFirstScene("Game3");

    std::vector<double> running;
    running.reserve(6000);
    for (int i = 0; i < 6000; ++i) {
        bool wasPlaying = GameManager::Instance && GameManager::Instance->playing;
        auto start = Clock::now();
        engine.frame(1.0 / 60.0);
        double ms = millisecondsSince(start);
        bool isPlaying = GameManager::Instance && GameManager::Instance->playing;
        if (wasPlaying && isPlaying) running.push_back(ms);
    }

    std::vector<double> reloads;
    for (int i = 0; i < 50; ++i) {
        SceneManager::loadScene("Game3");
        auto start = Clock::now();
        engine.frame(1.0 / 60.0);
        reloads.push_back(millisecondsSince(start));
        engine.frame(1.0 / 60.0);
    }

    double total = 0;
    for (double ms : running) total += ms;
    std::printf("game3 running frame (update + physics): mean %.4f ms, median %.4f ms over %zu frames, %d runs "
                "ended (goal: under 0.5 ms)\n",
                running.empty() ? 0.0 : total / static_cast<double>(running.size()), median(running), running.size(),
                runs);
    std::printf("game3 reload with assets loaded: median %.3f ms, worst %.3f ms over %zu reloads (goal: under 10 ms)\n",
                median(reloads), *std::max_element(reloads.begin(), reloads.end()), reloads.size());
    std::filesystem::remove_all(data);
    return 0;
}

RegisterWorkload game3("game3", "the real game scene played by the bot: running frame cost and reload time", runGame3);

} // namespace
} // namespace updraft::bench
