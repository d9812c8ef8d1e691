/*
 * Gives each visible element a RectTransform in awake() if it lacks one, so rectTransform() can
 * dereference its lookup unchecked afterwards.
 */
#include "Graphic.h"

#include "platform/core/GameObject.h"
#include "platform/ui/RectTransform.h"

namespace updraft {

void Graphic::awake() {
    if (!gameObject().getComponent<RectTransform>()) gameObject().addComponent<RectTransform>();
}

RectTransform& Graphic::rectTransform() const { return *gameObject().getComponent<RectTransform>(); }

} // namespace updraft
