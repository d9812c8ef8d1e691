/*
 * Moves the bar a share of the remaining way to its target each frame, with the target read from
 * the splash's timer and sign-in state.
 */
#include "SplashProgress.h"

#include "boot/Splash.h"
#include "platform/core/Time.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace updraft {

void SplashProgress::start() {
    if (fill) fill->fillAmount = startFill;
    // The bob is computed from this height rather than added to the current one, so it cannot
    // drift.
    if (balloon) restY = balloon->anchoredPosition().y;
}

float SplashProgress::targetFill() const {
    if (!splash) return startFill;
    if (splash->hasStartedSignIn()) return 1;
    float waited = splash->timeoutSeconds > 0 ? std::clamp(splash->timer / splash->timeoutSeconds, 0.0f, 1.0f) : 1;
    // Fast at first, then ever slower: the bar keeps moving for the whole wait.
    float eased = 1 - (1 - waited) * (1 - waited);
    // The floor of 0.35 makes the first target 0.18 + 0.67 * 0.35, about 0.41; half the wait gives
    // 0.68 and the full wait 0.85.
    return startFill + (waitingFill - startFill) * std::max(eased, 0.35f);
}

void SplashProgress::update() {
    auto delta = static_cast<float>(Time::unscaledDeltaTime());
    clock += delta;
    if (fill) {
        // Capped at 1 so a long frame lands on the target instead of overshooting: half a second
        // would give 3.
        float step = std::min(1.0f, easePerSecond * delta);
        fill->fillAmount += (targetFill() - fill->fillAmount) * step;
    }
    if (balloon) {
        Vec2 at = balloon->anchoredPosition();
        at.y = restY + bobHeight * std::sin(clock * 2 * std::numbers::pi_v<float> / bobSeconds);
        balloon->setAnchoredPosition(at);
    }
}

} // namespace updraft
