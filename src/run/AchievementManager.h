#pragma once

#include "platform/core/Component.h"

#include <cstdint>

namespace updraft {

// The long-press score multiplier. Once a touch has been held longer than pressedMinimum
// seconds of game time, the whole seconds held are the multiplier: it multiplies the height
// gems, shows as a badge above the balloon and lengthens its trail. Releasing or dying resets
// it to 1. Also holds the gems that one near miss pays.
class achievementManager : public Component {
public:
    float pressedTime = 0; // seconds of game time the current touch has been held
    bool fingerOnScreen = false;
    float pressedMinimum = 1.0f; // scene: seconds a touch must be held (strictly longer)
    int32_t pressedScoreMultiplier = 1;
    int32_t nearMissScoreBonus = 1; // scene: gems for one near miss

    void start() override;
    void update() override;

    // A touch began (the balloon, during a run).
    void countPressedTime();
    // The touch ended or the balloon died.
    void endLongPressCount();
    // Updates the multiplier, its badge and the trail; runs in every frame of a held touch.
    void getPressScoreMultiplier();
};

} // namespace updraft
