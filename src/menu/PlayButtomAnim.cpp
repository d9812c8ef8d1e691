/*
 * Finds an Animator at start, on this object first and otherwise below it, and sends it the
 * trigger on each click. With none found, clicks do nothing.
 */
#include "PlayButtomAnim.h"

#include "platform/core/GameObject.h"
#include "platform/render/Animator.h"
#include "platform/ui/Button.h"

namespace updraft {

namespace {
// Depth first: a child's whole subtree is searched before its next sibling, and the first match
// wins.
Animator* animatorBelow(Transform& at) {
    for (Transform* child : at.children()) {
        if (auto* found = child->gameObject().getComponent<Animator>()) return found;
        if (auto* deeper = animatorBelow(*child)) return deeper;
    }
    return nullptr;
}
} // namespace

void PlayButtomAnim::start() {
    buttonAnim = gameObject().getComponent<Animator>();
    if (!buttonAnim) buttonAnim = animatorBelow(transform());
    if (auto* button = gameObject().getComponent<Button>()) button->onClick.addListener([this] { playAnim(); });
}

void PlayButtomAnim::playAnim() {
    if (buttonAnim) buttonAnim->setTrigger("Start");
}

} // namespace updraft
