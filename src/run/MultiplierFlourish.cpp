/*
 * After the frame's updates, compares the badge's text with the last one it reacted to and, on a
 * change, recolours the number, restarts the punch and emits sparks.
 */
#include "MultiplierFlourish.h"

#include "interface/UiBuild.h"
#include "platform/core/GameObject.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/WorldText.h"
#include "platform/tween/Tween.h"

#include <cstdlib>

namespace updraft {

void MultiplierFlourish::awake() { restScale = transform().localScale(); }

// Forgetting the last text makes the first non-empty text after enabling count as a change, even
// if it equals the one before.
void MultiplierFlourish::onEnable() { shown.clear(); }

Color MultiplierFlourish::colourFor(int multiplier) {
    // Text without a number parses to 0 and stays white too.
    if (multiplier <= 1) return Color::white();
    if (multiplier == 2) return ui::gemCyan;
    if (multiplier == 3) return ui::flameGold;
    return ui::warmOrange;
}

void MultiplierFlourish::lateUpdate() {
    if (!number || number->text() == shown) return;
    shown = number->text();
    // The badge reads "x" and the multiplier.
    int multiplier = shown.size() > 1 ? std::atoi(shown.c_str() + 1) : 0;
    number->setColor(colourFor(multiplier));
    Transform& badge = transform();
    // A punch still running would fight the new one over the scale. Starting again from restScale
    // keeps quick rises from compounding.
    Tween::killAll(badge);
    badge.setLocalScale({restScale.x * punchScale, restScale.y * punchScale, restScale.z});
    Tween::scaleTo(badge, restScale, punchSeconds);
    if (sparks) sparks->emit(sparkCount);
}

} // namespace updraft
