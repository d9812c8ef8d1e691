/*
 * Keeps a process-wide table of scene builders by name and passes requests to load or reach a
 * scene to the current Engine. Registering only stores a builder; the engine looks it up through
 * find().
 */
#include "Scene.h"

#include "platform/core/Engine.h"

#include <map>

namespace updraft {
namespace {
// A local static is built on first call, so scenes can be registered even during static
// initialization.
std::map<std::string, SceneManager::Builder, std::less<>>& registry() {
    static std::map<std::string, SceneManager::Builder, std::less<>> scenes;
    return scenes;
}
} // namespace

Scene::~Scene() {
    // Systems go in reverse order of creation, like members.
    while (!systems.empty()) systems.pop_back();
}

void SceneManager::registerScene(std::string name, Builder builder) {
    // Registering a name again replaces its builder.
    registry()[std::move(name)] = std::move(builder);
}

bool SceneManager::isRegistered(std::string_view name) { return find(name) != nullptr; }

std::vector<std::string> SceneManager::registeredNames() {
    std::vector<std::string> names;
    for (auto& [name, builder] : registry()) names.push_back(name);
    return names;
}

// The pointer leads into the map, so replacing the builder changes what it points to.
const SceneManager::Builder* SceneManager::find(std::string_view name) {
    auto it = registry().find(name);
    return it == registry().end() ? nullptr : &it->second;
}

void SceneManager::loadScene(std::string_view name) { Engine::current().requestLoad(name, nullptr); }

std::shared_ptr<AsyncLoad> SceneManager::loadSceneAsync(std::string_view name) {
    auto load = std::make_shared<AsyncLoad>();
    load->sceneName = name;
    Engine::current().requestLoad(name, load);
    return load;
}

Scene& SceneManager::activeScene() { return Engine::current().activeScene(); }

} // namespace updraft
