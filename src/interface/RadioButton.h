#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace updraft {

class Image;
class Text;

// One tab button of a RadioGroup: the group tints its background, the button its icon.
class RadioButton : public Component {
public:
    Image* background = nullptr;
    Color onIconColor = Color::white();
    Color offIconColor = Color::white();
    Image* icon = nullptr;
    Text* caption = nullptr; // the icon's label, tinted with it (optional)
    bool active = false;

    // The active look: background in `color`, icon in onIconColor.
    void activate(Color color);
    // The resting look: background in `color`, icon in offIconColor.
    void disactivate(Color color);
};

} // namespace updraft
