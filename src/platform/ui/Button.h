#pragma once

#include "platform/ui/Event.h"
#include "platform/ui/Selectable.h"

namespace updraft {

// A push button: onClick runs when a press that began on it is released over it.
class Button : public Selectable {
public:
    Event<> onClick;

    void pointerUp(Vec2 position, bool overThis) override {
        if (overThis && isInteractableNow()) onClick.invoke();
    }
};

} // namespace updraft
