/*
 * Runs a real engine on process-wide state that it points at a temporary folder. The constructor
 * fills the settings, has the data folder and preferences reopen, and only then builds the engine
 * and loads a scene. Stepping and scene loading all go through the engine's frame call.
 */
#include "EngineHarness.h"

#include "platform/core/Settings.h"
#include "platform/io/DataFolder.h"
#include "platform/io/Preferences.h"
#include "platform/services/Services.h"

namespace updraft::test {

EngineHarness::EngineHarness(const std::string& firstScene) {
    Settings::instance().reset();
    Settings::instance().set("data_dir", data.path().string());
    Settings::instance().set("services", "fake");
    DataFolder::refresh();
    Preferences::reopenDevice();
    // The check lets several harnesses in one process share a single registration.
    if (!SceneManager::isRegistered("TestScene")) SceneManager::registerScene("TestScene", [](Scene&) {});
    running = std::make_unique<Engine>();
    running->ownedSystem<RenderSystem>();
    running->ownedSystem<Services>();
    running->loadFirstScene(firstScene.empty() ? "TestScene" : firstScene);
}

EngineHarness::~EngineHarness() {
    // The engine goes first, while its settings and temporary folder still exist; the folder is a
    // member, removed after this body.
    running.reset();
    Preferences::reopenDevice();
    DataFolder::refresh();
    Settings::instance().reset();
}

GameObject& EngineHarness::object(std::string name, Transform* parent) {
    return GameObject::create(std::move(name), parent);
}

void EngineHarness::step(int frames, double delta) {
    for (int i = 0; i < frames; ++i) running->frame(delta);
}

void EngineHarness::stepSeconds(double seconds, double delta) {
    // The 1e-9 slack accepts a clock that falls short by rounding alone, which would otherwise
    // cost one more frame.
    double start = Time::realtimeSinceStartup();
    while (Time::realtimeSinceStartup() - start < seconds - 1e-9) running->frame(delta);
}

void EngineHarness::loadScene(const std::string& name) {
    SceneManager::loadScene(name);
    step();
}

} // namespace updraft::test
