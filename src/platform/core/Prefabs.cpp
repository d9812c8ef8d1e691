/*
 * Keeps builder functions in a map by name and runs them to make object trees. Both instantiate
 * and clone look the builder up first, then open a BuildScope, run the builder and finish setting
 * up the root while the scope is still open. The prefab and variant stored on the root are what
 * lets clone find the same builder again later.
 */
#include "Prefabs.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

#include <map>
#include <stdexcept>

namespace updraft {
namespace {
// std::less<> allows lookups by string_view without building a std::string; the map also makes
// registeredNames come out sorted.
std::map<std::string, Prefabs::Builder, std::less<>>& registry() {
    static std::map<std::string, Prefabs::Builder, std::less<>> prefabs;
    return prefabs;
}

// Ends the build even when the builder throws, so awake still runs for what was made.
struct BuildScope {
    Engine& engine;
    explicit BuildScope(Engine& e) : engine(e) { engine.beginBuild(); }
    ~BuildScope() { engine.endBuild(); }
};
} // namespace

// Registering a name again replaces its earlier builder.
void Prefabs::registerPrefab(std::string name, Builder builder) { registry()[std::move(name)] = std::move(builder); }

bool Prefabs::isRegistered(std::string_view name) { return registry().find(name) != registry().end(); }

std::vector<std::string> Prefabs::registeredNames() {
    std::vector<std::string> names;
    for (auto& [name, builder] : registry()) names.push_back(name);
    return names;
}

GameObject& Prefabs::instantiate(std::string_view name, Transform* parent, std::string_view variant) {
    auto it = registry().find(name);
    if (it == registry().end()) throw std::runtime_error("prefab \"" + std::string(name) + "\" is not registered");
    // Opened after the lookup, so an unknown name throws without starting a build.
    BuildScope scope(Engine::current());
    GameObject& root = it->second(parent, variant);
    root.prefab = name;
    root.variant = variant;
    return root;
}

GameObject& Prefabs::clone(const GameObject& original, Transform* parent) {
    if (original.prefab.empty())
        throw std::logic_error("\"" + original.name() + "\" was not built from a prefab and cannot be cloned");
    auto it = registry().find(original.prefab);
    if (it == registry().end()) throw std::runtime_error("prefab \"" + original.prefab + "\" is not registered");
    BuildScope scope(Engine::current());
    GameObject& copy = it->second(parent, original.variant);
    // The builder does not receive the prefab's name, so it is recorded here, which makes the copy
    // itself cloneable.
    copy.prefab = original.prefab;
    copy.variant = original.variant;
    copy.setName(original.name() + " (Clone)");
    const Transform& from = original.transform();
    copy.transform().setLocalPosition(from.localPosition());
    copy.transform().setLocalRotation(from.localRotation());
    copy.transform().setLocalScale(from.localScale());
    // Set before the build ends, so an inactive copy's awake waits for its activation.
    copy.setActive(original.activeSelf());
    return copy;
}

} // namespace updraft
