#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

#include <vector>

namespace updraft {

class RadioButton;

// A row of tab buttons, the direct children of its object, of which at most one shows as
// active. A tap on any of them activates it, besides whatever the button itself is bound to.
// No button is active until the first activate.
class RadioGroup : public Component {
public:
    Color activeColor = Color::white();  // background of the active button
    Color defaultColor = Color::white(); // background of the others

    // Collects the buttons when the group is created.
    void awake() override { setButtons(); }

    // Makes `button` the only active one.
    void activate(RadioButton* button);
    // Makes every button inactive.
    void reset();
    // Takes the RadioButton of every direct child, in child order, hooks its button's click and
    // shows it inactive.
    void setButtons();

    const std::vector<RadioButton*>& buttons() const { return radioButtons; }

private:
    std::vector<RadioButton*> radioButtons;
};

} // namespace updraft
