#pragma once

#include "platform/core/Math.h"

namespace updraft {

// One look of the world: the colour of every obstacle and the colour of the background
// (sky, stars, cloud particles and the camera's clear colour).
struct ColorSample {
    Color obstacleColor;
    Color backgroundColor;
};

} // namespace updraft
