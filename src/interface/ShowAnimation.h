#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace updraft {

class CanvasGroup;
class RectTransform;

// Brings an interface element in each time it is shown: after `delaySeconds` it fades in over
// `seconds`, gliding from `fromOffset` (canvas units) and growing from `fromScale`, in real
// time, since what it brings in (the game-over cover and panel) shows while the game is frozen.
class ShowAnimation : public Component {
public:
    float delaySeconds = 0;
    float seconds = 0.25f;
    Vec2 fromOffset;
    float fromScale = 1;

    bool isDone() const { return elapsed >= delaySeconds + seconds; }

    void awake() override;
    void onEnable() override;
    void update() override;

private:
    void apply();
    CanvasGroup* group = nullptr;
    RectTransform* rect = nullptr;
    Vec2 restPosition;
    float elapsed = 0;
};

} // namespace updraft
