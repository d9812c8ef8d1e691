#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace updraft {

class Scene;

// A part of the engine that lives as long as one scene, such as its physics world.
// Created on first use through Scene::system<T>(), destroyed after the scene's objects.
class SceneSystem {
public:
    virtual ~SceneSystem() = default;
    // One fixed step of `seconds` of game time, after every component's fixedUpdate.
    virtual void fixedStep(double seconds) {}
};

// A loaded scene: its name and its systems. The objects live in the engine; each knows
// its scene. The engine also keeps one scene for objects that survive scene loads.
class Scene {
public:
    explicit Scene(std::string name, uint64_t loadNumber) : sceneName(std::move(name)), number(loadNumber) {}
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    const std::string& name() const { return sceneName; }
    // Counts scene loads since the engine started: a new value means a fresh scene.
    uint64_t loadNumber() const { return number; }

    template <class T>
    T& system() {
        if (T* existing = findSystem<T>()) return *existing;
        auto created = std::make_unique<T>(*this);
        T& ref = *created;
        systems.push_back({typeid(T), std::move(created)});
        return ref;
    }
    template <class T>
    T* findSystem() const {
        for (auto& entry : systems)
            if (entry.type == typeid(T)) return static_cast<T*>(entry.system.get());
        return nullptr;
    }
    void fixedStep(double seconds) {
        for (auto& entry : systems) entry.system->fixedStep(seconds);
    }

private:
    struct Entry {
        std::type_index type;
        std::unique_ptr<SceneSystem> system;
    };
    std::string sceneName;
    uint64_t number;
    std::vector<Entry> systems;
};

// The state of a load in the background: done at the end of the frame that switched scenes.
struct AsyncLoad {
    std::string sceneName;
    bool isDone = false;
};

// Scenes are builder functions registered by name; loading one replaces the current scene
// at the end of the frame.
class SceneManager {
public:
    // Builds the scene's objects and sets their values. Components' awake runs after it returns.
    using Builder = std::function<void(Scene&)>;

    static void registerScene(std::string name, Builder builder);
    static bool isRegistered(std::string_view name);
    static std::vector<std::string> registeredNames();

    // Replaces the loaded scene at the end of this frame. Unknown names are logged and ignored.
    static void loadScene(std::string_view name);
    // The same, but the switch happens at the end of the next frame; isDone turns true then.
    static std::shared_ptr<AsyncLoad> loadSceneAsync(std::string_view name);
    static Scene& activeScene();

private:
    friend class Engine;
    static const Builder* find(std::string_view name);
};

} // namespace updraft
