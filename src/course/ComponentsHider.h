#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace updraft {

class Animator;
class Collider2D;
class GameObject;

// Switches its object's collider and animation off while no camera sees the object, and on
// again when one does: what cannot be seen cannot be hit, and costs no animation.
class ComponentsHider : public Component {
public:
    Ref<Collider2D> colliderComponent; // its own collider, taken when it starts
    Ref<GameObject> animation;         // scene, optional: switched with visibility
    Ref<Animator> animator;            // its own animator, taken when it starts
    bool hasAnimator = false;

    void start() override;
    void onBecameVisible() override;
    void onBecameInvisible() override;

private:
    void show(bool visible);
};

} // namespace updraft
