#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

#include <vector>

namespace updraft {

struct ColorSample {
    Color obstacleColor;
    Color backgroundColor;
};

// Colours the world's shared materials from the chosen colour set and blends to new samples
// as the score grows.
class ColorPalette : public Component {
public:
    std::vector<ColorSample> colors;

    void worldColorChange(float addedValue);
    Color getForgroundColor() const;
};

} // namespace updraft
