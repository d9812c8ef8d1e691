#pragma once

#include "platform/core/Component.h"

#include <cstdint>

namespace updraft {

// The long-press score multiplier: holding the burner raises pressedScoreMultiplier, which
// multiplies height gems, shows a badge above the balloon and lengthens its trail.
class achievementManager : public Component {
public:
    int32_t pressedScoreMultiplier = 1;

    void countPressedTime();
    void endLongPressCount();
};

} // namespace updraft
