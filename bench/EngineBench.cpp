#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"

#include <benchmark/benchmark.h>

using namespace updraft;

namespace {

struct Spinner : Component {
    float speed = 1;
    void update() override {
        Vec3 p = transform().localPosition();
        p.x += speed * static_cast<float>(Time::deltaTime());
        if (p.x > 10) p.x = -10;
        transform().setLocalPosition(p);
    }
};

void runFrames(benchmark::State& state, int objects) {
    SceneManager::registerScene("BenchEmpty", [](Scene&) {});
    Engine engine;
    engine.loadFirstScene("BenchEmpty");
    for (int i = 0; i < objects; ++i)
        GameObject::create("Spinner").addComponent<Spinner>().speed = static_cast<float>(i % 5 + 1);
    for (int i = 0; i < 10; ++i) engine.frame(1.0 / 60.0);
    for (auto _ : state) engine.frame(1.0 / 60.0);
    state.counters["objects"] = objects;
}

// A frame of the loop with nothing in the scene: the engine's own overhead.
void BM_EmptyFrame(benchmark::State& state) { runFrames(state, 0); }
BENCHMARK(BM_EmptyFrame);

// 1,000 objects, each with a component that moves it in update. Goal: under 50 µs.
void BM_Frame1000Updaters(benchmark::State& state) { runFrames(state, 1000); }
BENCHMARK(BM_Frame1000Updaters);

} // namespace
