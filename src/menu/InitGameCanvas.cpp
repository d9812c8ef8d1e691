#include "InitGameCanvas.h"

#include "menu/UiManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Routine.h"
#include "platform/core/Time.h"
#include "player/CurrencyManager.h"
#include "run/Balloon.h"
#include "run/GameManager.h"

#include <exception>
#include <string>

namespace updraft {

void InitGameCanvas::start() {
    execute = true;
    // Every start step of the scene, the run controller's included, runs before the end of
    // this frame.
    startRoutine([](InitGameCanvas& self) -> Routine {
        co_await endOfFrame();
        if (self.execute) self.setUpMenu();
    }(*this));
}

void InitGameCanvas::setUpMenu() {
    if (gameCanvas) gameCanvas->setActive(true);
    UiManager* menu = UiManager::Instance;
    if (menu && CurrencyManager::Instance) {
        // A damaged data file leaves the label as it is; the daily check below still runs.
        try {
            menu->setCoinText(CurrencyManager::Instance->getGems());
        } catch (const std::exception& error) {
            logLine(std::string("menu: the balance could not be read: ") + error.what());
        }
    }
    GameManager* game = GameManager::Instance;
    if (!game) return;
    if (game->checkIfSameDay()) {
        game->showDrawer();
        return;
    }
    // Without a wheel in the scene nothing could close it and bring the balloon back.
    if (!menu || !menu->wheelOfFortune) {
        logLine("daily check: no wheel in this scene");
        game->showDrawer();
        return;
    }
    if (game->balloon) game->balloon->gameObject().setActive(false);
    // The wheel turns in game time; GameManager.showBalloon freezes it again when it closes.
    Time::setTimeScale(1);
    menu->wheelOfFortune->setActive(true);
}

} // namespace updraft
