#pragma once

#include "platform/core/Math.h"

#include <functional>
#include <memory>
#include <vector>

namespace updraft {

class Transform;
struct TweenState;

// How a tween's progress (0..1 of its time) maps to its value.
enum class Ease { Linear, OutQuad, InOutQuad };

// A handle to a running tween; empty once the tween ended or was killed. Settings chain:
//   Tween::scaleTo(holder, {1, 1, 1}, 0.4f).onComplete([&] { clearTexts(); });
class TweenHandle {
public:
    TweenHandle() = default;
    explicit TweenHandle(std::weak_ptr<TweenState> state) : state(std::move(state)) {}

    // Runs once when the tween reaches its end (never when it is killed or its target dies).
    TweenHandle& onComplete(std::function<void()> callback);
    // Real time: runs on while the game's time scale is 0.
    TweenHandle& setRealTime(bool value = true);
    TweenHandle& setEase(Ease ease);

    bool isActive() const;
    // Stops the tween where it is; with complete, jumps to its end and runs its callback.
    void kill(bool complete = false);

private:
    std::weak_ptr<TweenState> state;
};

// The tweening library: values animated over time, advanced once a frame at the frame's start
// by game time (or real time when asked). A tween dies with its target object; it starts from
// the target's value when it is made.
class Tween {
public:
    // Shakes the position about where it is now, and ends exactly there. The shake makes about
    // `vibrato` moves a second, each `strength` world units from the start at most, turned from
    // the opposite of the last move by up to `randomness` degrees. fadeOut shrinks the moves
    // towards the end; snapping keeps the position on whole units. The shake moves x and y
    // (an orthographic view and the draw order ignore z).
    static TweenHandle shakePosition(Transform& target, float durationSeconds, float strength, int vibrato = 10,
                                     float randomness = 90, bool snapping = false, bool fadeOut = true);
    // Animates the local scale to `endValue` (eased OutQuad unless told otherwise).
    static TweenHandle scaleTo(Transform& target, Vec3 endValue, float durationSeconds);
    // Animates the local position to `endValue`.
    static TweenHandle moveTo(Transform& target, Vec3 endValue, float durationSeconds);

    // Kills every tween of the target; with complete, they jump to their ends first.
    static int killAll(Transform& target, bool complete = false);
    // Tweens running now.
    static size_t activeCount();
};

} // namespace updraft
