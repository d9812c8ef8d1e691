/*
 * Deactivates the menu's wheel object and then has the game manager show the balloon, skipping
 * that second step where no game manager exists.
 */
#include "support/DailyWheel.h"

#include "menu/UiManager.h"
#include "platform/core/GameObject.h"
#include "run/GameManager.h"

namespace updraft::test {

void closeDailyWheel() {
    UiManager* menu = UiManager::Instance;
    if (!menu || !menu->wheelOfFortune || !menu->wheelOfFortune->activeSelf()) return;
    menu->wheelOfFortune->setActive(false);
    if (GameManager::Instance) GameManager::Instance->showBalloon();
}

} // namespace updraft::test
