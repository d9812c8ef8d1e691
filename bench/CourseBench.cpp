#include "course/CourseBuilder.h"
#include "course/ObstaclePrefabs.h"
#include "course/PartsManager.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/RigidBody2D.h"
#include "run/GameManager.h"

#include <benchmark/benchmark.h>

using namespace updraft;

namespace {

// The course of the game scene with the run controller it reads (on an inactive object, so
// that it keeps out of the preferences) and a body climbing through it at 6 units a second.
void buildCourseScene(Scene&) {
    GameObject& controller = GameObject::create("GameManager");
    controller.setActive(false);
    GameManager& game = controller.addComponent<GameManager>();
    game.score = 1;
    game.limitXLeft = -5.4f - 8;
    game.limitXRight = 5.4f + 8;
    CourseObjects course = buildCourse();
    game.partsManager = course.partsManager;
    game.colorPalette = course.colorPalette;
    GameObject& climber = GameObject::create("Balloon");
    climber.setTag("Player");
    climber.addComponent<RigidBody2D>(BodyType::Kinematic).setVelocity({0, 6});
    climber.addComponent<CircleCollider2D>(0.4f);
}

void registerCourseScene() {
    static bool done = false;
    if (done) return;
    Log::setStderrEnabled(false); // the outline fallbacks log a line a kind
    registerObstaclePrefabs();
    Log::setStderrEnabled(true);
    SceneManager::registerScene("BenchCourse", buildCourseScene);
    done = true;
}

// One frame of a running course (obstacles moving and wrapping, triggers, a recycle every
// 2.5 s), update plus physics, no drawing. The whole game frame's goal is under 0.5 ms.
void BM_CourseFrame(benchmark::State& state) {
    registerCourseScene();
    Engine engine;
    engine.loadFirstScene("BenchCourse");
    Time::setTimeScale(1);
    for (int i = 0; i < 60; ++i) engine.frame(1.0 / 60.0);
    for (auto _ : state) engine.frame(1.0 / 60.0);
    state.counters["objects"] = static_cast<double>(engine.objectCount());
}
BENCHMARK(BM_CourseFrame);

// Loading the course scene again: the old one's objects go, four sections are built and
// filled. Part of the game scene's reload (goal for the whole scene: under 10 ms).
void BM_CourseReload(benchmark::State& state) {
    registerCourseScene();
    Engine engine;
    engine.loadFirstScene("BenchCourse");
    for (auto _ : state) {
        SceneManager::loadScene("BenchCourse");
        engine.frame(1.0 / 60.0);
    }
}
BENCHMARK(BM_CourseReload)->Unit(benchmark::kMillisecond);

} // namespace
