#pragma once

#include <cstdint>

namespace updraft {

// The engine's clocks, read by components. Game time is real time times the time scale;
// at scale 0 the world (movement, game-time waits, physics steps) stands still.
class Time {
public:
    // The fixed physics step, in seconds of game time.
    static constexpr double fixedDeltaTime = 0.02;
    // A frame never advances the clocks by more than this (a long hitch or a breakpoint).
    static constexpr double maximumDeltaTime = 1.0 / 3.0;

    // Seconds of game time this frame advanced; inside a fixed step, the fixed step.
    static double deltaTime() { return inFixedStep ? fixedDeltaTime : gameDelta; }
    // Seconds of real time this frame advanced, whatever the time scale.
    static double unscaledDeltaTime() { return realDelta; }
    // Game seconds since the engine started (inside a fixed step: the time of that step).
    static double time() { return inFixedStep ? fixedTime : gameTime; }
    static double realtimeSinceStartup() { return realTime; }
    // Frames begun since the engine started; the first frame is frame 1.
    static uint64_t frameCount() { return frames; }
    static double timeScale() { return scale; }
    static void setTimeScale(double value) { scale = value < 0 ? 0 : value; }
    static bool isInFixedStep() { return inFixedStep; }

private:
    friend class Engine;
    static void reset();
    // Advances the clocks by one frame; returns how many fixed steps are due now.
    static int beginFrame(double realSeconds);
    static void beginFixedStep();
    static void endFixedStep() { inFixedStep = false; }

    static inline double gameDelta = 0;
    static inline double realDelta = 0;
    static inline double gameTime = 0;
    static inline double realTime = 0;
    static inline double fixedTime = 0;
    static inline double scale = 1;
    static inline uint64_t frames = 0;
    static inline bool inFixedStep = false;
    // Game time in whole nanoseconds and fixed steps taken: counting whole ticks never
    // loses a step the way a floating-point accumulator does.
    static inline int64_t gameTimeNanos = 0;
    static inline int64_t fixedStepsTaken = 0;
};

} // namespace updraft
