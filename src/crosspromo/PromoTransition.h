#pragma once

#include <algorithm>

namespace updraft {

// How far a promotion view has come in its grow or shrink, counted in real seconds.
// Timers within this of 0 have ended (frames of 1/60 s add up to 0.1 s only roughly).
inline constexpr float transitionEndSeconds = 1e-5f;

// Moves a view's transition timer on by `realSeconds` and answers how much of the view shows:
// 0 up to 1 while it grows (`isActive`), 1 down to 0 while it shrinks. A duration of 0 ends at once.
inline float advanceTransition(bool isActive, float duration, float& timer, double realSeconds) {
    timer = std::max(0.0f, timer - static_cast<float>(realSeconds));
    if (timer < transitionEndSeconds) timer = 0;
    float done = duration > 0 ? 1 - timer / duration : 1;
    done = std::clamp(done, 0.0f, 1.0f);
    return isActive ? done : 1 - done;
}

} // namespace updraft
