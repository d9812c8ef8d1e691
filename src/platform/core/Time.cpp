/*
 * Advances the engine's clocks each frame and counts game time in whole nanoseconds to tell how
 * many fixed steps are due.
 */
#include "Time.h"

#include <algorithm>
#include <cmath>

namespace updraft {

namespace {
// Must equal Time::fixedDeltaTime, 0.02 seconds.
constexpr int64_t fixedStepNanos = 20'000'000;
}

void Time::reset() {
    gameDelta = realDelta = gameTime = realTime = fixedTime = 0;
    scale = 1;
    frames = 0;
    inFixedStep = false;
    gameTimeNanos = 0;
    fixedStepsTaken = 0;
}

int Time::beginFrame(double realSeconds) {
    realSeconds = std::clamp(realSeconds, 0.0, maximumDeltaTime);
    ++frames;
    realDelta = realSeconds;
    realTime += realSeconds;
    gameTimeNanos += std::llround(realSeconds * scale * 1e9);
    double previous = gameTime;
    gameTime = static_cast<double>(gameTimeNanos) * 1e-9;
    gameDelta = gameTime - previous;
    // From zero, a 0.05 second frame at scale 1 makes two steps due; the remaining 10 milliseconds
    // count towards later frames.
    int64_t due = gameTimeNanos / fixedStepNanos - fixedStepsTaken;
    return static_cast<int>(due);
}

void Time::beginFixedStep() {
    ++fixedStepsTaken;
    fixedTime = static_cast<double>(fixedStepsTaken * fixedStepNanos) * 1e-9;
    inFixedStep = true;
}

} // namespace updraft
