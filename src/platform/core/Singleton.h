#pragma once

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

namespace updraft {

// A component that publishes itself in a static Instance while it exists. Per-scene
// singletons (GameManager, UiManager…) are replaced at every load of their scene: the old
// one's Instance is cleared when it is destroyed, the new one sets it when it is created.
template <class T>
class SceneSingleton : public Component {
public:
    static inline T* Instance = nullptr;

protected:
    ~SceneSingleton() override {
        if (published == this) {
            Instance = nullptr;
            published = nullptr;
        }
    }
    void attached() override {
        Instance = static_cast<T*>(this);
        published = this;
    }

private:
    static inline Component* published = nullptr;
};

// A singleton that survives scene loads: made once on an object of its own, marked to survive.
// A second copy (a scene that also holds one) destroys itself when it wakes.
template <class T>
class PersistentSingleton : public Component {
public:
    static inline T* Instance = nullptr;

    // The one instance, created on an object named `objectName` if none exists yet.
    static T& ensure(std::string objectName) {
        if (Instance) return *Instance;
        GameObject& object = GameObject::create(std::move(objectName));
        dontDestroyOnLoad(object);
        return object.addComponent<T>();
    }

protected:
    ~PersistentSingleton() override {
        if (isPrimary) Instance = nullptr;
    }
    void attached() override {
        if (!Instance) {
            Instance = static_cast<T*>(this);
            isPrimary = true;
        }
    }
    // Call first from a subclass's awake; false for a duplicate, which is then being destroyed.
    bool claimInstance() {
        if (isPrimary) {
            dontDestroyOnLoad(gameObject());
            return true;
        }
        logLine(typeName() + ": a second instance on \"" + gameObject().name() + "\" was destroyed");
        destroy(gameObject());
        return false;
    }

private:
    bool isPrimary = false;
};

} // namespace updraft
