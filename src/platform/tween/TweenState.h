#pragma once

#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/tween/Tween.h"

#include <functional>

namespace updraft {

// One running tween: its target, its clock and how it writes its value.
struct TweenState {
    Ref<GameObject> target;
    double duration = 0;
    double elapsed = 0;
    bool realTime = false;
    bool finished = false;
    Ease ease = Ease::OutQuad;
    std::function<void(Transform&, float)> apply; // writes the value at progress 0..1
    std::function<void()> completed;
};

float evaluate(Ease ease, float t);

} // namespace updraft
