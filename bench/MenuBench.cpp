#include "DrawnGameScene.h"

#include "menu/UiManager.h"
#include "platform/core/Scene.h"

#include <benchmark/benchmark.h>

using namespace updraft;

namespace {

// The real game scene with its main menu, drawn into an offscreen 1080 x 1920 display; the
// software rasteriser's filling of pixels is left out of the timing, as in the store's cases.
//   - opening the menu: loading "Game3" and its first two frames (the menu appears at the end
//     of the first): goal under 8 ms of the menu's own part, read against a plain frame;
//   - a tab switch with its first drawn frame: goal under 8 ms.
struct MenuScene : bench::DrawnGameScene {
    MenuScene() : DrawnGameScene("updraft-bench-menu") {}
};

void BM_MenuTabSwitchWithItsFirstFrame(benchmark::State& state) {
    MenuScene scene;
    int tab = 0;
    for (auto _ : state) {
        UiManager& menu = *UiManager::Instance;
        if (tab == 0) menu.onProfileButtonClick();
        if (tab == 1) menu.onLeaderBoardButtonClick();
        if (tab == 2) menu.onMenuButtonClick(true);
        tab = (tab + 1) % 3;
        scene.frame();
        state.PauseTiming();
        scene.flush();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MenuTabSwitchWithItsFirstFrame)->Unit(benchmark::kMillisecond);

void BM_MenuOpeningWithItsFirstFrames(benchmark::State& state) {
    MenuScene scene;
    for (auto _ : state) {
        SceneManager::loadScene("Game3");
        scene.frame(); // the load
        scene.frame(); // the first frame of the scene, at whose end the menu opens
        state.PauseTiming();
        scene.flush();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MenuOpeningWithItsFirstFrames)->Unit(benchmark::kMillisecond);

} // namespace
