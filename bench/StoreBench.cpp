#include "DrawnGameScene.h"
#include "store/GUIStoreManager.h"

#include "platform/core/Scene.h"

#include <benchmark/benchmark.h>

using namespace updraft;

namespace {

// The real game scene with its store, drawn into an offscreen 1080 x 1920 display. The frame's
// cost is the game's work and its queued draws; SDL's software rasteriser filling the pixels is
// left out of the timing (a phone's GPU does that), as in the interface benchmarks.
//   - a tab switch (destroying the tiles and cloning up to 25 new ones) with its first drawn
//     frame: goal under 4 ms;
//   - opening the store (its first tab built) with its first drawn frame: goal under 8 ms;
//   - a steady frame with the store open, against a steady menu frame: no dearer.
struct StoreScene : bench::DrawnGameScene {
    StoreScene() : DrawnGameScene("updraft-bench-store") {}
};

void BM_StoreTabSwitchWithItsFirstFrame(benchmark::State& state) {
    StoreScene scene;
    GUIStoreManager::Instance->open();
    scene.frames(3);
    bool skins = false;
    for (auto _ : state) {
        if (skins)
            GUIStoreManager::Instance->setProfile();
        else
            GUIStoreManager::Instance->setHeart();
        skins = !skins;
        scene.frame();
        state.PauseTiming();
        scene.flush();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StoreTabSwitchWithItsFirstFrame)->Unit(benchmark::kMillisecond);

void BM_StoreOpeningWithItsFirstFrame(benchmark::State& state) {
    StoreScene scene;
    for (auto _ : state) {
        state.PauseTiming();
        SceneManager::loadScene("Game3"); // a fresh store, whose first opening builds its tab
        scene.frames(2);
        state.ResumeTiming();
        GUIStoreManager::Instance->open();
        scene.frame();
        state.PauseTiming();
        scene.flush();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StoreOpeningWithItsFirstFrame)->Unit(benchmark::kMillisecond);

void runSteady(benchmark::State& state, bool storeOpen) {
    StoreScene scene;
    if (storeOpen) GUIStoreManager::Instance->open();
    scene.frames(5);
    for (auto _ : state) {
        scene.frame();
        state.PauseTiming();
        scene.flush();
        state.ResumeTiming();
    }
}
void BM_MenuSteadyFrame(benchmark::State& state) { runSteady(state, false); }
BENCHMARK(BM_MenuSteadyFrame)->Unit(benchmark::kMillisecond);
void BM_StoreSteadyFrame(benchmark::State& state) { runSteady(state, true); }
BENCHMARK(BM_StoreSteadyFrame)->Unit(benchmark::kMillisecond);

} // namespace
