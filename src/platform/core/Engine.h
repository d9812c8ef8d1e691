#pragma once

#include "platform/core/Component.h"
#include "platform/core/Input.h"
#include "platform/core/RoutineScheduler.h"
#include "platform/core/Scene.h"

#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace updraft {

class Component;
class GameObject;

// A part of the engine that lives across scenes and takes part in every frame: the
// renderer, the audio mixer, the HTTP client's poll. Registered with Engine::addSystem.
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    // At the start of the frame, after input (answers of background work are picked up here).
    virtual void beginFrame() {}
    // After lateUpdate: draw the frame.
    virtual void render() {}
    // The old scene's objects are about to go / the new scene has been built and awoken.
    virtual void sceneUnloading(Scene& scene) {}
    virtual void sceneLoaded(Scene& scene) {}
    // Systems render in increasing order (the world pass before the interface).
    virtual int renderOrder() const { return 0; }
};

// The engine: owns the objects, the scenes, the routines and the frame loop. One engine
// exists at a time; components reach it through Engine::current() and the static helpers.
//
// One frame (frame()):
//   input -> starts -> fixed steps (fixedUpdate, physics step, contacts) as game time requires
//   -> update -> routines -> lateUpdate -> render -> end-of-frame routines -> destroys
//   -> scene switch
class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& current();
    static bool exists() { return running != nullptr; }

    // Builds the first scene at once (before the first frame).
    void loadFirstScene(std::string_view name);
    // Runs one frame that advanced `realSeconds` of real time.
    void frame(double realSeconds);
    // Seconds the last frame spent outside rendering: input, update, physics, routines, destroys
    // and the scene switch (what the game costs whatever draws it).
    double lastFrameLogicSeconds() const { return logicSeconds; }

    Scene& activeScene() { return *scene; }
    Scene& persistentScene() { return *persistent; }
    RoutineScheduler& routines() { return scheduler; }
    InputScript& inputScript() { return script; }

    void addSystem(EngineSystem& system);
    void removeSystem(EngineSystem& system);
    // A system owned by the engine, made and registered on first use (the interface system).
    template <class T>
    T& ownedSystem() {
        for (auto& owned : ownedSystems)
            if (auto* typed = dynamic_cast<T*>(owned.get())) return *typed;
        auto made = std::make_unique<T>();
        T& ref = *made;
        ownedSystems.push_back(std::move(made));
        addSystem(ref);
        return ref;
    }

    // Active objects only, in creation order, like a scene search.
    GameObject* find(std::string_view name) const;
    GameObject* findWithTag(std::string_view tag) const;
    template <class T>
    T* findObjectOfType() const;
    // Every active and enabled component of a type, in creation order.
    template <class T>
    std::vector<T*> findObjectsOfType() const;
    size_t objectCount() const { return objects.size(); }

    // Application focus and pause, reported by the platform; delivered at the next frame's start.
    void postApplicationFocus(bool hasFocus);
    void postApplicationPause(bool paused);
    void requestQuit() { quitAsked = true; }
    bool quitRequested() const { return quitAsked; }

    // Runs one step of a component, logging (with the object's and component's names) and
    // swallowing what it throws, so that one failing step never stops the frame.
    template <class F>
    static void safeCall(Component& component, const char* step, F&& f) {
        try {
            f();
        } catch (...) {
            reportFailure(component, step, std::current_exception());
        }
    }

    // While a scene or prefab is being built, awake waits until the outermost build is done.
    void beginBuild() { ++buildDepth; }
    void endBuild();

private:
    friend class GameObject;
    friend class Component;
    friend class SceneManager;
    friend void destroy(GameObject&);
    friend void destroy(Component&);
    friend void dontDestroyOnLoad(GameObject&);

    static void reportFailure(Component& component, const char* step, std::exception_ptr error);

    // Components in creation order that a pass walks while it may change: one that joins behind
    // the pass's place waits for the next pass, one ahead of it is visited in this one, just as
    // if the pass walked every component and skipped the rest.
    struct WalkedList {
        std::vector<Component*> items;
        size_t kept = 0;    // while walking: entries before this place stay listed after the walk
        size_t next = 0;    // while walking: the next place to visit
        size_t current = 0; // while walking: the creation index of the component being visited
        bool walking = false;
    };
    static void insertInOrder(WalkedList& list, Component& component);
    static void eraseFrom(WalkedList& list, Component& component);
    // Puts the component in or out of the per-pass list as its state now says.
    void refreshLive(Component& component);
    // Queues a component that is ready to start and has not (it left the queue while inactive).
    void queueStart(Component& component);
    void refreshSubtree(const std::vector<GameObject*>& subtree);

    GameObject& createObject(std::string name, Transform* parent);
    void registerComponent(Component& component);
    void runAwake(Component& component);
    void runStarts();
    void runFixedSteps(int steps);
    template <class Step>
    void forEachUpdatable(const char* stepName, Step step);
    void deliverFocusEvents();

    void activate(GameObject& root);
    void deactivate(GameObject& root);
    void markForDestroy(GameObject& object);
    void markForDestroy(Component& component);
    void applyDestroys();
    void destroyObjectNow(GameObject& object);
    void destroyComponentNow(Component& component);
    void compactLists();
    void requestLoad(std::string_view name, std::shared_ptr<AsyncLoad> async);
    void applySceneSwitch();
    void switchScene(const std::string& name);

    static inline Engine* running = nullptr;

    std::vector<std::unique_ptr<GameObject>> objects;
    std::vector<Component*> components; // creation order; null where destroyed until compaction
    std::vector<Component*> pendingAwake;
    WalkedList pendingStart; // awoken, or waking in this build, and ready to start: creation order
    WalkedList live;         // started, enabled and active: the ones the passes step
    std::vector<GameObject*> destroyObjects;
    std::vector<Component*> destroyComponents;
    std::vector<EngineSystem*> systems;
    std::vector<std::unique_ptr<EngineSystem>> ownedSystems;
    std::vector<std::pair<int, bool>> focusEvents; // 0: focus, 1: pause
    std::unique_ptr<Scene> scene;
    std::unique_ptr<Scene> persistent;
    RoutineScheduler scheduler;
    InputScript script;
    uint64_t loads = 0;
    int buildDepth = 0;
    bool listsNeedCompaction = false;
    bool quitAsked = false;
    double logicSeconds = 0;

    std::string pendingLoad;
    std::shared_ptr<AsyncLoad> pendingAsync;
    bool asyncWaitedOneFrame = false;
};

template <class T>
T* Engine::findObjectOfType() const {
    for (Component* c : components)
        if (c && !c->isBeingDestroyed())
            if (auto* typed = dynamic_cast<T*>(c); typed && c->isActiveAndEnabled()) return typed;
    return nullptr;
}

template <class T>
std::vector<T*> Engine::findObjectsOfType() const {
    std::vector<T*> found;
    for (Component* c : components)
        if (c && !c->isBeingDestroyed())
            if (auto* typed = dynamic_cast<T*>(c); typed && c->isActiveAndEnabled()) found.push_back(typed);
    return found;
}

} // namespace updraft
