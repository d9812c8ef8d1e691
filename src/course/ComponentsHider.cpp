/*
 * Forwards visibility events to the collider, the animator and an optional child object, skipping
 * whichever is absent.
 */
#include "ComponentsHider.h"

#include "platform/core/GameObject.h"
#include "platform/physics/Collider2D.h"
#include "platform/render/Animator.h"

namespace updraft {

// Only looks the parts up; they keep their enabled state until the first visibility event arrives.
void ComponentsHider::start() {
    colliderComponent = getComponent<Collider2D>();
    animator = getComponent<Animator>();
    hasAnimator = static_cast<bool>(animator);
}

void ComponentsHider::onBecameVisible() { show(true); }

void ComponentsHider::onBecameInvisible() { show(false); }

void ComponentsHider::show(bool visible) {
    if (colliderComponent) colliderComponent->setEnabled(visible);
    if (hasAnimator && animator) animator->setEnabled(visible);
    if (animation) animation->setActive(visible);
}

} // namespace updraft
