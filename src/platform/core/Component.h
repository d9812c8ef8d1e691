#pragma once

#include "platform/core/Object.h"
#include "platform/core/Routine.h"

#include <string>
#include <string_view>

namespace updraft {

class GameObject;
class Transform;
class Collider2D;
struct Collision2D;

// Base of every behaviour attached to a game object. The engine calls the steps below;
// inactive objects and disabled components get none of the per-frame ones.
//
// Order for one component: awake (once, when its object is first active: right after a
// scene or prefab has been built, so builder-set fields are in place), onEnable, start (once,
// before its first fixedUpdate or update), then every frame fixedUpdate (0..n per frame),
// update, lateUpdate; onDisable when it or its object turns off; onDestroy at the end of the
// frame in which it or its object was destroyed (only if awake ran).
class Component : public Object {
public:
    Component() = default;
    ~Component() override = default;

    GameObject& gameObject() const { return *owner; }
    Transform& transform() const;

    bool enabled() const { return isEnabled; }
    // Turns the per-frame steps off or on; onDisable/onEnable run when that changes anything.
    void setEnabled(bool value);
    bool isActiveAndEnabled() const;
    // True once destroy was asked for this component or its object.
    bool isBeingDestroyed() const { return beingDestroyed; }

    template <class T>
    T* getComponent() const;

    // Starts a routine owned by this component; see Routine. Refused (with a log line) while
    // the object is inactive.
    RoutineHandle startRoutine(Routine routine, std::string_view name = {});
    void stopRoutine(std::string_view name);
    void stopRoutine(RoutineHandle handle);
    void stopAllRoutines();
    bool isRoutineRunning(std::string_view name) const;

    // The class name, for log lines.
    std::string typeName() const;

    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    // Every frame, after the fixed steps. Time::deltaTime() is this frame's game delta.
    virtual void update() {}
    // Every fixed step of 0.02 s of game time, before the physics world steps.
    virtual void fixedUpdate() {}
    // Every frame after update and the routines.
    virtual void lateUpdate() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}

    // Contacts, delivered after the physics step that found them.
    virtual void onTriggerEnter2D(Collider2D& other) {}
    virtual void onTriggerExit2D(Collider2D& other) {}
    virtual void onCollisionEnter2D(Collision2D& collision) {}
    // A renderer of this object became visible to a camera, or invisible to every camera.
    virtual void onBecameVisible() {}
    virtual void onBecameInvisible() {}
    // The application gained or lost focus (the window, or the phone's foreground).
    virtual void onApplicationFocus(bool hasFocus) {}
    virtual void onApplicationPause(bool paused) {}

protected:
    // Runs once the component is fully built and attached to its object, before awake.
    // For engine base classes (singletons); game components use awake.
    virtual void attached() {}

private:
    friend class GameObject;
    friend class Engine;
    friend class RoutineScheduler;

    GameObject* owner = nullptr;
    bool isEnabled = true;
    bool awoken = false;
    bool started = false;
    bool beingDestroyed = false;
    bool startQueued = false;
    bool inLivePasses = false; // in the engine's list of components that get their steps
    int routineCount = 0;
    size_t listIndex = 0; // place in the engine's component list
};

} // namespace updraft
