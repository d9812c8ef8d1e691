#include "Workload.h"

#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/Settings.h"
#include "platform/render/Display.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/TextTextureCache.h"
#include "run/AutoPlayer.h"
#include "run/GameManager.h"
#include "scenes/Scenes.h"
#include "support/CountingAllocator.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

// The `game3-drawn` workload: the real game scene played by the bot and drawn every frame by
// SDL's software renderer into an offscreen display, as on a machine without a GPU (headless
// screenshots, drawn tests): update, physics, the draw calls and the renderer's fill of every
// pixel, presented before the clock stops. At 540 x 960 and 1080 x 1920, 900 frames each while
// a run is on (after two seconds of it); the median and the 95th percentile, and the heap
// allocations of a drawn frame (every operator new and malloc of the main thread, SDL's too).
// Goals: under 5 ms at 540 x 960 and under 16.7 ms at 1080 x 1920 (60 frames a second).
namespace updraft::bench {
namespace {

using Clock = std::chrono::steady_clock;
using test::CountingAllocator;

bool running() { return GameManager::Instance && GameManager::Instance->playing; }

template <class T>
T percentile(std::vector<T> values, double share) {
    if (values.empty()) return T{};
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(share * static_cast<double>(values.size() - 1))];
}

void drawnFrames(int width, int height) {
    auto data = std::filesystem::temp_directory_path() / "updraft-bench-game3-drawn";
    std::filesystem::remove_all(data);
    Settings::instance().set("data_dir", data.string());
    Random::seed(22); // the same course at both sizes and before and after a change
    {
        Display::Options options;
        options.width = width;
        options.height = height;
        options.offscreen = true;
        Display display(options);
        Engine engine;
        engine.ownedSystem<RenderSystem>();
        AutoPlayer& bot = AutoPlayer::ensure("AutoPlayer");
        bot.runsWanted = 1 << 30;
        bot.onRunEnded = [](const AutoPlayResult&) {};
        engine.loadFirstScene("Game3");
        Input::setScreenSize(display.pixelSize());
        auto frame = [&] {
            engine.frame(1.0 / 60.0);
            display.present();
        };
        for (int i = 0; i < 600 && !running(); ++i) frame();
        for (int i = 0; i < 120; ++i) frame();

        std::vector<double> ms;
        std::vector<uint64_t> allocations;
        const uint64_t missesBefore = TextTextureCache::misses();
        for (int i = 0; i < 900; ++i) {
            bool wasRunning = running();
            CountingAllocator::start();
            auto begin = Clock::now();
            frame();
            double spent = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
            uint64_t made = CountingAllocator::stop();
            if (!wasRunning || !running()) continue;
            ms.push_back(spent);
            allocations.push_back(made);
        }
        const uint64_t textMisses = TextTextureCache::misses() - missesBefore;
        const double goal = width * height <= 540 * 960 ? 5.0 : 16.7;
        std::printf("game3 drawn frame at %dx%d (update, physics, draw calls and the software renderer's fill): "
                    "median %.3f ms, p95 %.3f ms over %zu frames (goal: under %.1f ms)\n",
                    width, height, percentile(ms, 0.5), percentile(ms, 0.95), ms.size(), goal);
        auto none = std::count(allocations.begin(), allocations.end(), uint64_t{0});
        std::printf("game3 drawn frame at %dx%d: median %llu heap allocations, p95 %llu, %.1f %% of frames without "
                    "any\n",
                    width, height, static_cast<unsigned long long>(percentile(allocations, 0.5)),
                    static_cast<unsigned long long>(percentile(allocations, 0.95)),
                    allocations.empty() ? 0.0
                                        : 100.0 * static_cast<double>(none) / static_cast<double>(allocations.size()));
        std::printf("game3 drawn frame at %dx%d: %llu texts rendered afresh (text cache misses) over the %zu frames\n",
                    width, height, static_cast<unsigned long long>(textMisses), ms.size());
    }
    std::filesystem::remove_all(data);
}

int runGame3Drawn() {
    registerGameContent();
    drawnFrames(540, 960);
    drawnFrames(1080, 1920);
    return 0;
}

RegisterWorkload game3Drawn("game3-drawn", "the real game scene played by the bot, drawn by the software renderer",
                            runGame3Drawn);

} // namespace
} // namespace updraft::bench
