/*
 * Recolours a tab button for its active or resting look and records which of the two it has;
 * background, icon and caption may each be absent.
 */
#include "RadioButton.h"

#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace updraft {

void RadioButton::activate(Color color) {
    if (background) background->color = color;
    if (icon) icon->color = onIconColor;
    if (caption) caption->color = onIconColor;
    active = true;
}

void RadioButton::disactivate(Color color) {
    if (background) background->color = color;
    if (icon) icon->color = offIconColor;
    if (caption) caption->color = offIconColor;
    active = false;
}

} // namespace updraft
