#pragma once

#include "platform/ui/Event.h"
#include "platform/ui/Selectable.h"

namespace updraft {

class GameObject;

// An on/off switch. onValueChanged runs whenever the value really changes, by a click or by
// code; `graphic` (the check mark) is shown while it is on.
class Toggle : public Selectable {
public:
    Event<bool> onValueChanged;
    GameObject* graphic = nullptr;

    bool isOn() const { return on; }
    void setIsOn(bool value);
    // Changes the value without running onValueChanged.
    void setIsOnWithoutNotify(bool value);

    void pointerUp(Vec2 position, bool overThis) override;

private:
    void showGraphic();
    bool on = true;
};

} // namespace updraft
