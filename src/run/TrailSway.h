#pragma once

#include "platform/core/Component.h"

namespace updraft {

// Moves its object across the balloon's path, by game time, so the trail laid behind it
// swerves: a smooth wave, or straight zigzag strokes.
class TrailSway : public Component {
public:
    float width = 0.2f;  // world units either side of the centre
    float perSecond = 1; // full swings a second
    bool zigzag = false;

    void update() override;

private:
    float phase = 0;
};

} // namespace updraft
