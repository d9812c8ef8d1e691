#pragma once

#include "platform/core/Component.h"

namespace updraft {

class Scrollbar;

// Couples the slider on its object with a scroll bar as mirror images: each shows the other's
// value from the opposite end. Bound to both controls' value-changed events; the exchange stops
// because a control reports a change only when its value really changes.
class MySlider : public Component {
public:
    // The slider moved: the scroll bar takes 1 - its value.
    void slide(Scrollbar& scrollbar);
    // The scroll bar moved: the slider takes 1 - its value.
    void myValue(Scrollbar& scrollbar);
    // Binds both controls' events to the two operations above.
    void couple(Scrollbar& scrollbar);
};

} // namespace updraft
