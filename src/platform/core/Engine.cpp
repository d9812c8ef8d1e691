/*
 * Drives the life of objects and components and the order of steps within a frame. Each component
 * gets a listIndex when it is registered; the start queue and the live list stay sorted by it, so
 * steps follow creation order even when callbacks add, enable or disable components during a walk.
 * Flags on the component decide which list holds it, and queueStart and refreshLive bring the
 * lists in line after a change. Destroys and scene loads requested during a frame wait for its
 * end, when no walk is running.
 */
#include "Engine.h"

#include "platform/core/BorrowedVector.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace updraft {

Engine::Engine() {
    if (running) throw std::logic_error("only one engine may run at a time");
    running = this;
    Time::reset();
    Input::reset();
    scene = std::make_unique<Scene>("", loads);
    persistent = std::make_unique<Scene>("DontDestroyOnLoad", 0);
}

Engine::~Engine() {
    // Routine frames may refer to their components: end them while every object still exists.
    scheduler.clear();
    for (auto* system : systems) system->sceneUnloading(*scene);
    objects.clear();
    scene.reset();
    persistent.reset();
    systems.clear();
    ownedSystems.clear();
    // Cleared last, so code that runs while objects, scenes and systems are torn down above can
    // still reach current().
    running = nullptr;
}

Engine& Engine::current() {
    if (!running) throw std::logic_error("no engine is running");
    return *running;
}

void Engine::reportFailure(Component& component, const char* step, std::exception_ptr error) {
    std::string what = "unknown error";
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
    }
    logLine(component.typeName() + " on \"" + component.gameObject().name() + "\": " + step + " failed: " + what);
}

void Engine::addSystem(EngineSystem& system) {
    systems.push_back(&system);
    // The stable sort keeps systems of equal renderOrder in the order they were added. Adding or
    // removing shifts the vector that frame() iterates over, so neither may happen inside a
    // system's beginFrame or render.
    std::stable_sort(systems.begin(), systems.end(),
                     [](EngineSystem* a, EngineSystem* b) { return a->renderOrder() < b->renderOrder(); });
}

void Engine::removeSystem(EngineSystem& system) { std::erase(systems, &system); }

GameObject& Engine::createObject(std::string name, Transform* parent) {
    Scene* owning = parent ? parent->gameObject().scene() : scene.get();
    auto object = std::unique_ptr<GameObject>(new GameObject(std::move(name), owning));
    GameObject& ref = *object;
    // Slots of destroyed objects stay as null until compactLists, so size() is the right slot even
    // with holes: three slots with one empty give index 3.
    ref.storeIndex = objects.size();
    objects.push_back(std::move(object));
    if (parent) ref.transform().setParent(parent, false);
    return ref;
}

void Engine::registerComponent(Component& component) {
    component.listIndex = components.size();
    components.push_back(&component);
    if (buildDepth > 0)
        pendingAwake.push_back(&component);
    else if (component.gameObject().activeInHierarchy())
        runAwake(component);
    // runAwake may already have queued the component through queueStart; the flag keeps it from
    // being listed twice.
    if (!component.startQueued) {
        component.startQueued = true;
        insertInOrder(pendingStart, component);
    }
}

// Keeps the list sorted by listIndex, also in the middle of a walk. Example from runStarts: three
// entries are visited and none kept, so kept is 0 and next is 3, with current at 7. A component
// with index 5 goes to slot 0, kept becomes 1 and next 4, so the walk goes on with the same entry
// as before. Index 9 goes in at slot 3 or later and is visited in this walk.
void Engine::insertInOrder(WalkedList& list, Component& c) {
    auto byIndex = [](const Component* x, size_t index) { return x->listIndex < index; };
    auto& items = list.items;
    auto first = items.begin(), last = items.end();
    if (list.walking) {
        // Behind the component being visited: among the kept ones, waiting for the next walk;
        // else ahead, among the ones still to visit.
        if (c.listIndex < list.current) {
            last = first + static_cast<std::ptrdiff_t>(list.kept);
            ++list.kept;
            ++list.next;
        } else {
            first += static_cast<std::ptrdiff_t>(list.next);
        }
    }
    items.insert(std::lower_bound(first, last, c.listIndex, byIndex), &c);
}

// Slots from kept up to next hold entries the walk is done with, so only the parts before and
// after them are searched. Example from forEachUpdatable: with A, B, C listed and B being visited,
// kept and next are 2. If B turns A off, A leaves, both drop to 1, and C, now at slot 1, is
// visited next instead of being skipped.
void Engine::eraseFrom(WalkedList& list, Component& c) {
    auto byIndex = [](const Component* x, size_t index) { return x->listIndex < index; };
    auto& items = list.items;
    auto kept = items.begin() + static_cast<std::ptrdiff_t>(list.walking ? list.kept : items.size());
    if (auto at = std::lower_bound(items.begin(), kept, c.listIndex, byIndex); at != kept && *at == &c) {
        items.erase(at);
        if (list.walking) --list.kept, --list.next;
        return;
    }
    if (!list.walking) return;
    auto ahead = items.begin() + static_cast<std::ptrdiff_t>(list.next);
    if (auto at = std::lower_bound(ahead, items.end(), c.listIndex, byIndex); at != items.end() && *at == &c)
        items.erase(at);
}

void Engine::refreshLive(Component& c) {
    // Joining needs a start that has run. inLivePasses mirrors membership, so a call that changes
    // nothing returns early and no component is listed twice.
    bool steps = c.started && c.isEnabled && !c.beingDestroyed && c.owner->hierarchyActive;
    if (steps == c.inLivePasses) return;
    c.inLivePasses = steps;
    if (steps)
        insertInOrder(live, c);
    else
        eraseFrom(live, c);
}

void Engine::queueStart(Component& c) {
    if (c.started || c.startQueued || c.beingDestroyed || !c.awoken || !c.isActiveAndEnabled()) return;
    c.startQueued = true;
    insertInOrder(pendingStart, c);
}

void Engine::refreshSubtree(const std::vector<GameObject*>& subtree) {
    for (GameObject* o : subtree)
        for (auto& c : o->componentList) {
            queueStart(*c);
            refreshLive(*c);
        }
}

void Engine::runAwake(Component& c) {
    if (c.awoken || c.beingDestroyed) return;
    // Set before the call, so an awake that activates its own object cannot run itself again, and
    // one that throws is not retried.
    c.awoken = true;
    safeCall(c, "awake", [&] { c.awake(); });
    if (c.isEnabled && c.owner->activeInHierarchy() && !c.beingDestroyed)
        safeCall(c, "onEnable", [&] { c.onEnable(); });
    queueStart(c);
}

void Engine::endBuild() {
    if (--buildDepth > 0) return;
    // Awake in creation order, once every object of the build has its values.
    for (size_t i = 0; i < pendingAwake.size(); ++i) {
        // Read by index because an awake may run a build of its own, which appends to this list
        // and clears it.
        Component* c = pendingAwake[i];
        if (c->owner->activeInHierarchy()) runAwake(*c);
    }
    pendingAwake.clear();
}

void Engine::runStarts() {
    // Starts may add components or wake others; those ahead of the place reached are started
    // in the same pass. Visited entries leave the queue: a component that cannot start yet
    // (inactive, disabled) joins again when it can, so parked objects cost nothing here.
    pendingStart.walking = true;
    // Counts the components queued during this walk behind the place reached. Visited ones are not
    // counted, so the resize at the end drops them and leaves just those still waiting.
    pendingStart.kept = 0;
    for (pendingStart.next = 0; pendingStart.next < pendingStart.items.size();) {
        Component* c = pendingStart.items[pendingStart.next++];
        pendingStart.current = c->listIndex;
        if (c->beingDestroyed) continue;
        if (!c->awoken || !c->isActiveAndEnabled()) {
            // The flag must fall together with the entry, or queueStart would take the component
            // for queued and its start would never run.
            c->startQueued = false;
            continue;
        }
        c->started = true;
        safeCall(*c, "start", [&] { c->start(); });
        refreshLive(*c);
    }
    pendingStart.items.resize(pendingStart.kept);
    pendingStart.walking = false;
}

template <class Step>
void Engine::forEachUpdatable(const char* stepName, Step step) {
    // Only components that get their steps are listed; ones that join during the pass are
    // visited if they come later in creation order. Destroyed ones stay listed until the end
    // of the frame and are skipped.
    live.walking = true;
    for (live.next = 0; live.next < live.items.size();) {
        Component* c = live.items[live.next];
        live.kept = ++live.next;
        live.current = c->listIndex;
        if (c->beingDestroyed) continue;
        safeCall(*c, stepName, [&] { step(*c); });
    }
    live.walking = false;
}

void Engine::runFixedSteps(int steps) {
    for (int i = 0; i < steps; ++i) {
        Time::beginFixedStep();
        forEachUpdatable("fixedUpdate", [](Component& c) { c.fixedUpdate(); });
        scene->fixedStep(Time::fixedDeltaTime);
        persistent->fixedStep(Time::fixedDeltaTime);
        Time::endFixedStep();
        runStarts();
    }
}

void Engine::postApplicationFocus(bool hasFocus) { focusEvents.emplace_back(0, hasFocus); }
void Engine::postApplicationPause(bool paused) { focusEvents.emplace_back(1, paused); }

void Engine::deliverFocusEvents() {
    if (focusEvents.empty()) return;
    auto events = std::move(focusEvents);
    focusEvents.clear();
    for (const auto& event : events) {
        // Plain names: clang 14 cannot capture structured bindings in the lambdas below.
        const int kind = event.first;
        const bool value = event.second;
        for (size_t i = 0; i < components.size(); ++i) {
            Component* c = components[i];
            // A null is the slot of a destroyed component. isEnabled is not checked, so disabled
            // components of active objects are told as well.
            if (!c || !c->awoken || c->beingDestroyed || !c->owner->hierarchyActive) continue;
            if (kind == 0)
                safeCall(*c, "onApplicationFocus", [&] { c->onApplicationFocus(value); });
            else
                safeCall(*c, "onApplicationPause", [&] { c->onApplicationPause(value); });
        }
    }
}

void Engine::frame(double realSeconds) {
    using Clock = std::chrono::steady_clock;
    Clock::time_point began = Clock::now();
    int fixedSteps = Time::beginFrame(realSeconds);
    script.feed(Time::frameCount(), Time::realtimeSinceStartup());
    Input::beginFrame();
    deliverFocusEvents();
    for (auto* system : systems) system->beginFrame();

    runStarts();
    runFixedSteps(fixedSteps);
    // A start may have queued a component behind the place its walk had reached; this walk starts
    // it before update.
    runStarts();
    forEachUpdatable("update", [](Component& c) { c.update(); });
    scheduler.resumeFramePhase();
    forEachUpdatable("lateUpdate", [](Component& c) { c.lateUpdate(); });
    // Rendering is timed apart to be subtracted from logicSeconds: a frame of 10 ms with 6 ms in
    // render() counts as 4 ms.
    Clock::time_point renderBegan = Clock::now();
    for (auto* system : systems) system->render();
    Clock::time_point renderEnded = Clock::now();
    scheduler.resumeEndOfFramePhase();

    // Destroyed objects are freed here, after the frame's last walk, so the pointers used by the
    // passes above stay valid until then.
    applyDestroys();
    applySceneSwitch();
    logicSeconds = std::chrono::duration<double>((Clock::now() - began) - (renderEnded - renderBegan)).count();
}

// ---- activation ----

void Engine::activate(GameObject& root) {
    BorrowedVector<GameObject*> borrowedSubtree;
    BorrowedVector<bool> borrowedWasActive;
    std::vector<GameObject*>& subtree = *borrowedSubtree;
    std::vector<bool>& wasActive = *borrowedWasActive;
    root.collectSubtree(subtree);
    // The old state is noted before refreshHierarchyActive overwrites it; the difference tells
    // which objects really turned on. A child that is itself switched off stays inactive under an
    // active parent and gets no call.
    for (GameObject* o : subtree) wasActive.push_back(o->hierarchyActive);
    root.refreshHierarchyActive();
    if (buildDepth > 0) { // awake and onEnable follow when the build is done
        refreshSubtree(subtree);
        return;
    }
    for (size_t i = 0; i < subtree.size(); ++i) {
        GameObject* o = subtree[i];
        if (wasActive[i] || !o->hierarchyActive) continue;
        for (size_t k = 0; k < o->componentList.size(); ++k) {
            Component& c = *o->componentList[k];
            if (c.beingDestroyed) continue;
            if (!c.awoken)
                runAwake(c);
            else if (c.isEnabled)
                safeCall(c, "onEnable", [&] { c.onEnable(); });
        }
    }
    refreshSubtree(subtree);
}

void Engine::deactivate(GameObject& root) {
    BorrowedVector<GameObject*> borrowedSubtree;
    BorrowedVector<bool> borrowedWasActive;
    std::vector<GameObject*>& subtree = *borrowedSubtree;
    std::vector<bool>& wasActive = *borrowedWasActive;
    root.collectSubtree(subtree);
    for (GameObject* o : subtree) wasActive.push_back(o->hierarchyActive);
    root.refreshHierarchyActive();
    for (size_t i = 0; i < subtree.size(); ++i) {
        GameObject* o = subtree[i];
        if (!wasActive[i] || o->hierarchyActive) continue;
        for (size_t k = 0; k < o->componentList.size(); ++k) {
            Component& c = *o->componentList[k];
            // Routines of disabled components stop too, and for good: activate() does not restart
            // them.
            scheduler.stopAll(c);
            if (c.awoken && c.isEnabled && !c.beingDestroyed) safeCall(c, "onDisable", [&] { c.onDisable(); });
        }
    }
    refreshSubtree(subtree);
}

// ---- destruction ----

void Engine::markForDestroy(GameObject& object) {
    if (object.beingDestroyed) return;
    BorrowedVector<GameObject*> subtree;
    object.collectSubtree(*subtree);
    for (GameObject* o : *subtree) {
        o->beingDestroyed = true;
        for (auto& c : o->componentList) {
            c->beingDestroyed = true;
            scheduler.stopAll(*c); // a destroyed object's routines never resume
        }
    }
    // Only the root is queued, because destroyObjectNow collects the subtree again.
    destroyObjects.push_back(&object);
}

void Engine::markForDestroy(Component& component) {
    if (component.beingDestroyed) return;
    component.beingDestroyed = true;
    scheduler.stopAll(component);
    destroyComponents.push_back(&component);
}

void Engine::applyDestroys() {
    // onDestroy may destroy more; keep going until nothing is queued.
    while (!destroyObjects.empty() || !destroyComponents.empty()) {
        // Moved to locals, so what an onDestroy queues lands in fresh lists and is handled by the
        // next round.
        auto objectsNow = std::move(destroyObjects);
        auto componentsNow = std::move(destroyComponents);
        destroyObjects.clear();
        destroyComponents.clear();
        // Components go first, while their owners still exist. One whose owner is being destroyed
        // too is left to destroyObjectNow, which frees it with the object.
        for (Component* c : componentsNow)
            if (!c->owner->beingDestroyed) destroyComponentNow(*c);
        for (GameObject* o : objectsNow) destroyObjectNow(*o);
    }
    if (listsNeedCompaction) compactLists();
}

void Engine::destroyComponentNow(Component& c) {
    if (c.awoken && c.isEnabled && c.owner->hierarchyActive) safeCall(c, "onDisable", [&] { c.onDisable(); });
    if (c.awoken) safeCall(c, "onDestroy", [&] { c.onDestroy(); });
    scheduler.stopAll(c);
    scheduler.sweep();
    // The slot is emptied, not erased: erasing would shift later components and make their
    // listIndex wrong before compactLists renumbers them.
    components[c.listIndex] = nullptr;
    std::erase(pendingStart.items, &c);
    std::erase(live.items, &c);
    std::erase(pendingAwake, &c);
    auto& list = c.owner->componentList;
    list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &c; }), list.end());
    listsNeedCompaction = true;
}

void Engine::destroyObjectNow(GameObject& root) {
    std::vector<GameObject*> subtree;
    root.collectSubtree(subtree);
    for (GameObject* o : subtree) {
        // switchScene comes here with unmarked objects, so the flags are set now. This loop
        // finishes the onDisable calls of the whole subtree before the next one begins with
        // onDestroy.
        o->beingDestroyed = true;
        for (auto& c : o->componentList) {
            c->beingDestroyed = true;
            if (c->awoken && c->isEnabled && o->hierarchyActive) safeCall(*c, "onDisable", [&] { c->onDisable(); });
        }
    }
    for (GameObject* o : subtree)
        for (auto& c : o->componentList) {
            if (c->awoken) safeCall(*c, "onDestroy", [&] { c->onDestroy(); });
            scheduler.stopAll(*c);
        }
    scheduler.sweep(); // routine frames go while their components still exist

    if (Transform* parent = root.transform().parent()) parent->removeChild(root.transform());
    // Components that never started (inactive objects) must leave the start and wake lists
    // before their memory goes.
    std::erase_if(pendingStart.items, [](Component* c) { return c->beingDestroyed; });
    std::erase_if(live.items, [](Component* c) { return c->beingDestroyed; });
    std::erase_if(pendingAwake, [](Component* c) { return c->beingDestroyed; });
    for (GameObject* o : subtree)
        for (auto& c : o->componentList) components[c->listIndex] = nullptr;
    // Children first, so no object outlives its parent.
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) objects[(*it)->storeIndex].reset();
    listsNeedCompaction = true;
}

void Engine::compactLists() {
    // Erasing keeps the survivors' order, so the new numbers leave the start queue and the live
    // list sorted: indices 0, 2 and 5 become 0, 1 and 2.
    std::erase(components, nullptr);
    for (size_t i = 0; i < components.size(); ++i) components[i]->listIndex = i;
    std::erase(objects, nullptr);
    for (size_t i = 0; i < objects.size(); ++i) objects[i]->storeIndex = i;

    listsNeedCompaction = false;
}

// ---- scenes ----

void Engine::requestLoad(std::string_view name, std::shared_ptr<AsyncLoad> async) {
    if (!SceneManager::find(name)) {
        logLine("scene \"" + std::string(name) + "\" is not registered; load ignored");
        if (async) async->isDone = true;
        return;
    }
    pendingLoad = name;
    pendingAsync = std::move(async);
    asyncWaitedOneFrame = false;
}

void Engine::applySceneSwitch() {
    if (pendingLoad.empty()) return;
    // With a handle, a load requested in frame 10 is put off at the end of that frame and done at
    // the end of frame 11; without one it is done in frame 10.
    if (pendingAsync && !asyncWaitedOneFrame) {
        asyncWaitedOneFrame = true; // a load in the background completes a frame later
        return;
    }
    // Emptied before the switch, so a load requested by an awake of the new scene stays pending
    // for a later frame instead of being wiped.
    std::string name = std::move(pendingLoad);
    pendingLoad.clear();
    auto async = std::move(pendingAsync);
    switchScene(name);
    if (async) async->isDone = true;
}

void Engine::loadFirstScene(std::string_view name) {
    if (!SceneManager::find(name)) throw std::runtime_error("scene \"" + std::string(name) + "\" is not registered");
    switchScene(std::string(name));
}

void Engine::switchScene(const std::string& name) {
    for (auto* system : systems) system->sceneUnloading(*scene);
    // Roots are gathered first, since destroying one empties slots in objects. Children go with
    // their root, and objects of the persistent scene are passed over.
    std::vector<GameObject*> roots;
    for (auto& o : objects)
        if (o && o->scene() == scene.get() && !o->transform().parent() && !o->beingDestroyed) roots.push_back(o.get());
    for (GameObject* root : roots) destroyObjectNow(*root);
    applyDestroys();
    compactLists();
    scene = std::make_unique<Scene>(name, ++loads); // the old scene's systems go after its objects

    const SceneManager::Builder* builder = SceneManager::find(name);
    beginBuild();
    try {
        (*builder)(*scene);
    } catch (const std::exception& e) {
        logLine("scene \"" + name + "\" failed to build: " + e.what());
    }
    // Runs after a logged build failure too: the objects made so far get their awake, and
    // buildDepth returns to its old value. Left above 0, it would hold back later awakes.
    endBuild();
    for (auto* system : systems) system->sceneLoaded(*scene);
}

GameObject* Engine::find(std::string_view name) const {
    // Compaction keeps creation order, so of several active objects with this name the oldest is
    // returned. Inactive ones are not found. Each call compares names one by one.
    for (auto& o : objects)
        if (o && o->hierarchyActive && !o->beingDestroyed && o->name() == name) return o.get();
    return nullptr;
}

GameObject* Engine::findWithTag(std::string_view tag) const {
    for (auto& o : objects)
        if (o && o->hierarchyActive && !o->beingDestroyed && o->tag() == tag) return o.get();
    return nullptr;
}

} // namespace updraft
