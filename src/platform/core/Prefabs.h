#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace updraft {

class GameObject;
class Transform;

// Templates (obstacles, tiles, rows, pop-ups) are builder functions registered by name.
// Cloning an object builds a fresh copy from the prefab that made it.
class Prefabs {
public:
    // Builds the prefab's object tree under `parent` and returns its root. `variant` picks
    // one of the prefab's forms ("" for the plain one).
    using Builder = std::function<GameObject&(Transform* parent, std::string_view variant)>;

    static void registerPrefab(std::string name, Builder builder);
    static bool isRegistered(std::string_view name);
    static std::vector<std::string> registeredNames();

    // Builds a prefab; awake of its active components has run when this returns.
    static GameObject& instantiate(std::string_view name, Transform* parent = nullptr, std::string_view variant = {});
    // Builds a copy of an object made from a prefab: the same prefab and variant, the
    // original's local position, rotation and scale, its name with " (Clone)", and its
    // active state. Throws for objects built by hand.
    static GameObject& clone(const GameObject& original, Transform* parent = nullptr);
};

} // namespace updraft
