#include "ColorPalette.h"

namespace updraft {

void ColorPalette::worldColorChange(float) {}

Color ColorPalette::getForgroundColor() const { return colors.empty() ? Color::white() : colors[0].obstacleColor; }

} // namespace updraft
