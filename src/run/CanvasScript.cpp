#include "CanvasScript.h"

#include "localisation/LanguageManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Routine.h"
#include "platform/render/Animator.h"
#include "platform/render/Camera.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace updraft {

namespace {
void setActive(GameObject* object, bool active) {
    if (object) object->setActive(active);
}
void setActive(Component* component, bool active) {
    if (component) component->gameObject().setActive(active);
}
} // namespace

std::string generalNumber(float value) {
    // Shortest form that reads back as the same float, without trailing zeros: 153, 1.5, 0.1.
    char buffer[32];
    // Whole values print whole: %g alone would write 10 as 1e+01, where general format
    // keeps every digit up to its precision.
    if (std::fabs(value) < 1e7f && std::nearbyint(value) == value) {
        std::snprintf(buffer, sizeof buffer, "%.0f", static_cast<double>(value));
        return buffer;
    }
    for (int precision = 1; precision <= 9; ++precision) {
        std::snprintf(buffer, sizeof buffer, "%.*g", precision, static_cast<double>(value));
        if (std::strtof(buffer, nullptr) == value) break;
    }
    return buffer;
}

void CanvasScript::setScore(int32_t score) {
    if (scoreText) scoreText->setText(std::to_string(score));
}

void CanvasScript::setGems(int32_t coins) {
    if (coinsText) coinsText->setText(std::to_string(coins));
}

void CanvasScript::setHighscore(float highscore) {
    if (highScoreText) highScoreText->setText(LanguageManager::text("hud.best", "BEST : ") + generalNumber(highscore));
}

void CanvasScript::setCoinsMultiplier(float multiplier) {
    if (!coinsMultiplierText) return;
    coinsMultiplierText->setText(multiplier > 1 ? std::string("x").append(generalNumber(multiplier)) : "");
}

void CanvasScript::startGame() {
    setActive(startButton, false);
    setActive(highScoreText, false);
    setActive(menu, false);
}

void CanvasScript::gameOver(Color coverColor) {
    setActive(cover, true);
    setActive(highScoreText, false);
    setActive(scoreText, false);
    if (cover)
        if (auto* image = cover->getComponent<Image>()) image->color = coverColor;
    setActive(restartButton, false);
}

void CanvasScript::animateGems() {
    if (gemsAnimator) gemsAnimator->setTrigger(gemsPulseTrigger);
}

void CanvasScript::startFlicker() {
    if (Camera* camera = Camera::main())
        // Real time: the balloon's end step freezes the world before the shake's end, which
        // would leave the camera off its place.
        Tween::shakePosition(camera->transform(), shakeSeconds, shakeStrength, shakeVibrato, shakeRandomness,
                             /*snapping*/ false, /*fadeOut*/ true)
            .setRealTime();
    setActive(flickerPanel, true);
    // Real time: the balloon's end step freezes game time meanwhile.
    startRoutine([](CanvasScript& self) -> Routine {
        co_await waitRealtime(flashSeconds);
        setActive(self.flickerPanel, false);
        self.startRoutine([](CanvasScript& inner) -> Routine {
            co_await waitRealtime(revealSeconds);
            setActive(inner.endPanel, true);
        }(self));
    }(*this));
}

} // namespace updraft
