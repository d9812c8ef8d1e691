/*
 * Turns score increments into material colours. initColorPallete puts everything on sample 0;
 * worldColorChange then moves one counter through the cycle, blending currentColor towards
 * nextColor up to changeRange and making the two equal beyond it. That equality is also the signal
 * to draw a new target when the counter is low again.
 */
#include "ColorPalette.h"

#include "platform/core/Random.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"

#include <algorithm>

namespace updraft {

namespace {

void setCameraBackground(Color color) {
    if (Camera* camera = Camera::main()) camera->setBackgroundColor(color);
}

const ColorSample& sample(const std::vector<ColorSample>& colors, int32_t index) {
    return colors.at(static_cast<size_t>(index));
}

} // namespace

void ColorPalette::start() { initColorPallete(); }

void ColorPalette::initColorPallete() {
    const ColorSample& base = colors.at(0);
    if (backgroundColor) backgroundColor->setColor(base.backgroundColor);
    if (obstaclesColor) obstaclesColor->setColor(base.obstacleColor);
    if (cloudsParticle) cloudsParticle->setColor("_TintColor", base.backgroundColor);
    setCameraBackground(base.backgroundColor);
    currentColor = 0;
    nextColor = 0;
    // The negative start keeps sample 0 for one extra cycle, because the blend factor is clamped
    // to 0 until the counter passes 0. With scoreLimit 50 and changeRange 10, the first blend
    // starts after 50 points and is half way at 55.
    scoreCounter = static_cast<float>(-scoreLimit);
    if (starsColor) starsColor->setColor("_EmisColor", base.backgroundColor);
}

void ColorPalette::setColorPallete(std::vector<ColorSample> samples) {
    colors = std::move(samples);
    initColorPallete();
}

void ColorPalette::worldColorChange(float addedValue) {
    scoreCounter += addedValue;
    // Besides having nothing to blend, a single sample would keep the drawing loop below from ever
    // finding a different index.
    if (colors.size() < 2) return;
    if (scoreCounter >= static_cast<float>(scoreLimit)) scoreCounter = 0; // the excess is dropped
    if (scoreCounter > static_cast<float>(changeRange)) {
        currentColor = nextColor;
        return;
    }
    if (currentColor == nextColor) {
        const int count = static_cast<int>(colors.size());
        while (nextColor == currentColor) nextColor = Random::range(0, count);
    }
    // A changeRange of 0 would divide by zero, so the target colour is taken at once instead.
    float t = changeRange > 0 ? std::clamp(scoreCounter / static_cast<float>(changeRange), 0.0f, 1.0f) : 1.0f;
    const ColorSample& from = sample(colors, currentColor);
    const ColorSample& to = sample(colors, nextColor);
    apply(Color::lerp(from.backgroundColor, to.backgroundColor, t),
          Color::lerp(from.obstacleColor, to.obstacleColor, t));
}

void ColorPalette::apply(Color background, Color obstacle) {
    if (backgroundColor) backgroundColor->setColor(background);
    setCameraBackground(background);
    if (starsColor) starsColor->setColor("_EmisColor", background);
    if (obstaclesColor) obstaclesColor->setColor(obstacle);
}

Color ColorPalette::getForgroundColor() const {
    return colors.empty() ? Color::white() : sample(colors, currentColor).obstacleColor;
}

} // namespace updraft
