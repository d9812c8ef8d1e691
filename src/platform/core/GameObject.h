#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace updraft {

class Scene;
class GameObject;
void dontDestroyOnLoad(GameObject& object);

// A thing in a scene: a name, a tag, an active flag, a transform and components.
// Game objects are owned by the engine; create them with GameObject::create and end them
// with destroy(), which takes effect at the end of the frame.
class GameObject : public Object {
public:
    // Creates an active object in the loaded scene (or under `parent`, in its parent's scene).
    static GameObject& create(std::string name, Transform* parent = nullptr);
    ~GameObject() override;

    const std::string& name() const { return objectName; }
    void setName(std::string value) { objectName = std::move(value); }
    const std::string& tag() const { return objectTag; }
    void setTag(std::string value) { objectTag = std::move(value); }
    bool compareTag(std::string_view other) const { return objectTag == other; }

    bool activeSelf() const { return selfActive; }
    bool activeInHierarchy() const { return hierarchyActive; }
    // Turns the object and its children on or off. Turning off calls onDisable and stops
    // every routine of the components below; turning on runs awake where it has not run yet,
    // then onEnable.
    void setActive(bool value);

    Transform& transform() { return objectTransform; }
    const Transform& transform() const { return objectTransform; }
    Scene* scene() const { return owningScene; }
    bool isBeingDestroyed() const { return beingDestroyed; }
    bool survivesSceneLoads() const;

    // Adds a component. Its awake runs now, unless a scene or prefab is being built (then
    // once the build is done) or the object is inactive (then when it is first activated).
    template <class T, class... Args>
    T& addComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *component;
        attach(std::move(component));
        return ref;
    }

    template <class T>
    T* getComponent() const {
        for (auto& c : componentList)
            if (auto* typed = dynamic_cast<T*>(c.get())) return typed;
        return nullptr;
    }
    // Depth first over this object and its descendants; inactive ones only if asked.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const;
    template <class T>
    void getComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    template <class T>
    T* getComponentInParent() const;

    const std::vector<std::unique_ptr<Component>>& components() const { return componentList; }

    // The prefab this object was built from ("" for objects built by hand), used to clone it.
    const std::string& prefabName() const { return prefab; }
    const std::string& prefabVariant() const { return variant; }

private:
    friend class Engine;
    friend class Transform;
    friend class Prefabs;
    friend void dontDestroyOnLoad(GameObject&);

    GameObject(std::string name, Scene* scene);
    void attach(std::unique_ptr<Component> component);
    void parentChanged();
    void refreshHierarchyActive();
    void collectSubtree(std::vector<GameObject*>& out);

    std::string objectName;
    std::string objectTag = "Untagged";
    std::string prefab;
    std::string variant;
    bool selfActive = true;
    bool hierarchyActive = true;
    bool beingDestroyed = false;
    Transform objectTransform{*this};
    Scene* owningScene = nullptr;
    size_t storeIndex = 0; // place in the engine's object list
    std::vector<std::unique_ptr<Component>> componentList;
};

// Destroys an object (with its children) or one component at the end of this frame.
void destroy(GameObject& object);
void destroy(Component& component);
// Keeps an object (a root: its children go with it) alive across scene loads.
void dontDestroyOnLoad(GameObject& object);

template <class T>
T* Component::getComponent() const {
    return owner->getComponent<T>();
}

template <class T>
T* GameObject::getComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !hierarchyActive) return nullptr;
    if (T* own = getComponent<T>()) return own;
    for (Transform* child : objectTransform.children())
        if (T* found = child->gameObject().getComponentInChildren<T>(includeInactive)) return found;
    return nullptr;
}

template <class T>
void GameObject::getComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !hierarchyActive) return;
    for (auto& c : componentList)
        if (auto* typed = dynamic_cast<T*>(c.get())) out.push_back(typed);
    for (Transform* child : objectTransform.children())
        child->gameObject().getComponentsInChildren<T>(out, includeInactive);
}

template <class T>
T* GameObject::getComponentInParent() const {
    for (const GameObject* o = this; o;
         o = o->objectTransform.parent() ? &o->objectTransform.parent()->gameObject() : nullptr)
        if (T* found = o->getComponent<T>()) return found;
    return nullptr;
}

} // namespace updraft
