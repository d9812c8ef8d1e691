/*
 * Works out on each call whether a control may take input, and from that its tint, disabled
 * winning over pressed.
 */
#include "Selectable.h"

#include "platform/ui/Canvas.h"

namespace updraft {

bool Selectable::isInteractableNow() const {
    return isInteractable && isActiveAndEnabled() && groupStateOf(*this).interactable;
}

Color Selectable::stateTint() const {
    if (!isInteractableNow()) return disabledColor;
    return pressed ? pressedColor : normalColor;
}

} // namespace updraft
