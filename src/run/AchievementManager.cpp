#include "AchievementManager.h"

#include "platform/core/Time.h"
#include "run/Balloon.h"
#include "run/GameManager.h"

namespace updraft {

namespace {
Balloon* theBalloon() { return GameManager::Instance ? GameManager::Instance->balloon : nullptr; }
} // namespace

void achievementManager::start() { pressedScoreMultiplier = 1; }

void achievementManager::update() {
    if (!fingerOnScreen) return;
    pressedTime += static_cast<float>(Time::deltaTime());
    getPressScoreMultiplier();
}

void achievementManager::getPressScoreMultiplier() {
    if (!(pressedTime > pressedMinimum)) return;
    // Whole seconds held, truncated: 2.9 s gives 2. A minimum below 1 s therefore gives 0 until
    // the first full second.
    pressedScoreMultiplier = static_cast<int32_t>(pressedTime);
    // Repeated in every frame, so the badge and the trail follow the multiplier as it rises.
    if (Balloon* balloon = theBalloon()) {
        balloon->startTrail();
        balloon->showLongPress(pressedScoreMultiplier);
    }
}

void achievementManager::countPressedTime() { fingerOnScreen = true; }

void achievementManager::endLongPressCount() {
    pressedTime = 0;
    fingerOnScreen = false;
    pressedScoreMultiplier = 1;
    if (Balloon* balloon = theBalloon()) {
        balloon->stopTrail();
        balloon->hideLongPress();
    }
}

} // namespace updraft
