/*
 * Plays an element's entrance by restarting the clock on each enable and deriving alpha, position
 * and scale from the elapsed time alone.
 */
#include "ShowAnimation.h"

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>

namespace updraft {

void ShowAnimation::awake() {
    group = gameObject().getComponent<CanvasGroup>();
    if (!group) group = &gameObject().addComponent<CanvasGroup>();
    rect = gameObject().getComponent<RectTransform>();
    // Read once, before apply first moves the element, so that later showings glide to the same
    // place.
    if (rect) restPosition = rect->anchoredPosition();
}

void ShowAnimation::onEnable() {
    elapsed = 0;
    apply();
}

void ShowAnimation::update() {
    if (isDone()) return;
    elapsed += static_cast<float>(Time::unscaledDeltaTime());
    apply();
}

void ShowAnimation::apply() {
    float t = seconds > 0 ? std::clamp((elapsed - delaySeconds) / seconds, 0.0f, 1.0f) : 1.0f;
    // Out-back: quick in, a touch past the mark, then settled.
    constexpr float overshoot = 1.4f;
    // Halfway, t = 0.5 gives u = -0.5 and eased = 1 - 0.3 + 0.35 = 1.05, already past the mark; t
    // = 1 gives exactly 1.
    float u = t - 1;
    float eased = 1 + (overshoot + 1) * u * u * u + overshoot * u * u;
    if (group) group->alpha = t;
    if (!rect) return;
    rect->setAnchoredPosition(restPosition + fromOffset * (1 - eased));
    float scale = fromScale + (1 - fromScale) * eased;
    transform().setLocalScale({scale, scale, 1});
}

} // namespace updraft
