/*
 * Keeps at most one tab button active by putting all of them to rest before lighting the chosen
 * one.
 */
#include "RadioGroup.h"

#include "interface/RadioButton.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"

namespace updraft {

// A null button leaves the whole group at rest.
void RadioGroup::activate(RadioButton* button) {
    reset();
    if (button) button->activate(activeColor);
}

void RadioGroup::reset() {
    for (RadioButton* button : radioButtons) button->disactivate(defaultColor);
}

void RadioGroup::setButtons() {
    radioButtons.clear();
    for (Transform* child : transform().children()) {
        RadioButton* radio = child->gameObject().getComponent<RadioButton>();
        if (!radio) continue;
        radioButtons.push_back(radio);
        // A child without a Button still joins the group, but a tap on it is not hooked up here.
        if (Button* button = child->gameObject().getComponent<Button>())
            button->onClick.addListener([this, radio] { activate(radio); });
        radio->disactivate(defaultColor);
    }
}

} // namespace updraft
