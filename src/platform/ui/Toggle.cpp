/*
 * Stores an on/off value and brings the graphic in line with it before raising the event, so
 * listeners already see the new state.
 */
#include "Toggle.h"

#include "platform/core/GameObject.h"

namespace updraft {

void Toggle::setIsOn(bool value) {
    if (on == value) return;
    on = value;
    showGraphic();
    onValueChanged.invoke(on);
}

void Toggle::setIsOnWithoutNotify(bool value) {
    on = value;
    showGraphic();
}

void Toggle::showGraphic() {
    if (graphic) graphic->setActive(on);
}

void Toggle::pointerUp(Vec2 position, bool overThis) {
    if (overThis && isInteractableNow()) setIsOn(!on);
}

} // namespace updraft
