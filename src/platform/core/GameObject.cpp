/*
 * Keeps each object's cached hierarchy flag and scene in step with the transform tree, walking the
 * subtree when either changes. Creation, activation and destruction go to the current engine, so
 * an engine must exist before these calls. Setting the active flag and changing the parent both
 * end in the engine's activate or deactivate.
 */
#include "GameObject.h"

#include "platform/core/BorrowedVector.h"
#include "platform/core/Engine.h"

namespace updraft {

GameObject::GameObject(std::string name, Scene* scene) : objectName(std::move(name)), owningScene(scene) {}

GameObject::~GameObject() = default;

GameObject& GameObject::create(std::string name, Transform* parent) {
    return Engine::current().createObject(std::move(name), parent);
}

// Owner and list entry come first because registering can run awake at once, and a lookup from
// there goes through the owner.
void GameObject::attach(std::unique_ptr<Component> component) {
    Component& c = *component;
    c.owner = this;
    componentList.push_back(std::move(component));
    c.attached();
    Engine::current().registerComponent(c);
}

void GameObject::setActive(bool value) {
    if (selfActive == value) return;
    selfActive = value;
    if (value)
        Engine::current().activate(*this);
    else
        Engine::current().deactivate(*this);
}

bool GameObject::survivesSceneLoads() const {
    return Engine::exists() && owningScene == &Engine::current().persistentScene();
}

// Parent before children: each child reads the flag its parent has just stored. An active child
// under an inactive parent thus gets false.
void GameObject::refreshHierarchyActive() {
    Transform* parent = objectTransform.parent();
    hierarchyActive = selfActive && (!parent || parent->gameObject().hierarchyActive);
    for (Transform* child : objectTransform.children()) child->gameObject().refreshHierarchyActive();
}

void GameObject::collectSubtree(std::vector<GameObject*>& out) {
    out.push_back(this);
    for (Transform* child : objectTransform.children()) child->gameObject().collectSubtree(out);
}

void GameObject::parentChanged() {
    // A child belongs to its parent's scene; activation follows the new parent.
    Transform* parent = objectTransform.parent();
    // An object that loses its parent skips this and keeps the scene it had.
    if (parent) {
        BorrowedVector<GameObject*> subtree;
        collectSubtree(*subtree);
        for (GameObject* o : *subtree) o->owningScene = parent->gameObject().owningScene;
    }
    // The stored flag still holds the answer under the former parent, so comparing it with the new
    // one shows whether anything changed.
    bool wasActive = hierarchyActive;
    bool willBeActive = selfActive && (!parent || parent->gameObject().hierarchyActive);
    if (wasActive == willBeActive) return;
    // Reuse the activation path so callbacks and routine stops happen as for setActive.
    if (willBeActive)
        Engine::current().activate(*this);
    else
        Engine::current().deactivate(*this);
}

void destroy(GameObject& object) { Engine::current().markForDestroy(object); }

void destroy(Component& component) { Engine::current().markForDestroy(component); }

// Climbs to the root first, so calling this on a child keeps the whole tree.
void dontDestroyOnLoad(GameObject& object) {
    Engine& engine = Engine::current();
    GameObject& root = object.transform().root().gameObject();
    std::vector<GameObject*> subtree;
    root.collectSubtree(subtree);
    for (GameObject* o : subtree) o->owningScene = &engine.persistentScene();
}

} // namespace updraft
