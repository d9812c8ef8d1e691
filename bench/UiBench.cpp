#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/core/Scene.h"
#include "platform/render/Display.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <string>

using namespace updraft;

namespace {

// A screen of 100 labels that do not change (a leaderboard page), laid out and drawn into an
// offscreen 1080 × 1920 display once a frame. Goal: under 0.5 ms a frame.
//
// The renderer queues its commands and a GPU fills the pixels, so the frame's cost to the game
// is the layout and the queued draws (the first case). The second adds SDL's software
// rasteriser blending every pixel, which is what a machine without a GPU pays.
void runLabels(benchmark::State& state, bool rasterise) {
    Display::Options options;
    options.width = 1080;
    options.height = 1920;
    options.offscreen = true;
    Display display(options);
    SceneManager::registerScene("BenchLabels", [](Scene&) {});
    Engine engine;
    engine.ownedSystem<RenderSystem>(); // the interface draws as its pass
    engine.loadFirstScene("BenchLabels");
    Input::setScreenSize({1080, 1920});
    auto& canvas = GameObject::create("Canvas");
    canvas.addComponent<RectTransform>();
    canvas.addComponent<Canvas>();
    for (int i = 0; i < 100; ++i) {
        auto& object = GameObject::create("Label", &canvas.transform());
        auto& rt = object.addComponent<RectTransform>();
        rt.setAnchors({0, 1}, {0, 1});
        rt.setPivot({0, 1});
        rt.setSizeDelta({500, 36});
        rt.setAnchoredPosition({static_cast<float>(40 + (i % 2) * 520), -40.0f - 36.0f * static_cast<float>(i / 2)});
        auto& text = object.addComponent<Text>();
        text.fontSize = 30;
        text.alignment = TextAnchor::MiddleLeft;
        text.setText(std::to_string(i + 1) + ". Player " + std::to_string(i * 7919 % 1000) + "  " +
                     std::to_string(10000 - i * 93));
    }
    for (int i = 0; i < 5; ++i) {
        engine.frame(1.0 / 60.0);
        SDL_RenderFlush(display.renderer());
    }
    for (auto _ : state) {
        engine.frame(1.0 / 60.0);
        if (rasterise) SDL_RenderFlush(display.renderer());
        state.PauseTiming();
        if (!rasterise) SDL_RenderFlush(display.renderer()); // keep the queue from growing
        state.ResumeTiming();
    }
    state.counters["labels"] = 100;
}

void BM_HundredUnchangedLabels(benchmark::State& state) { runLabels(state, false); }
BENCHMARK(BM_HundredUnchangedLabels)->Unit(benchmark::kMicrosecond);

void BM_HundredUnchangedLabelsSoftwareRaster(benchmark::State& state) { runLabels(state, true); }
BENCHMARK(BM_HundredUnchangedLabelsSoftwareRaster)->Unit(benchmark::kMicrosecond);

} // namespace
