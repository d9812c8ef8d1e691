/*
 * Shows a wheel prize and pays it out when it is selected. The scene parts are optional, so a
 * missing label, icon or highlight does not stop the payment.
 */
#include "Prize.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "run/GameManager.h"

#include <sstream>

namespace updraft {

std::string Prize::label(int32_t bonusCoins, float multiplier) {
    // A multiplier above 1 takes the label over and the coins are not shown; 50 coins at
    // multiplier 1 read "+50".
    if (multiplier > 1) {
        std::ostringstream general; // the shortest general form: 2 -> "2", 1.5 -> "1.5"
        general << multiplier;
        return "x" + general.str();
    }
    return "+" + std::to_string(bonusCoins);
}

void Prize::setText() {
    if (text) text->setText(label(bonusCoins, multiplier));
}

void Prize::select() {
    if (selected) selected->setActive(true);
    if (text) text->color = Color::white();
    if (icon) icon->color = Color::white();
    // Both values are handed over, whichever one the label shows.
    if (GameManager* game = GameManager::Instance)
        game->getDailyReward(bonusCoins, multiplier);
    else
        logLine("The wheel's prize has no game to be paid into");
    logLine(std::to_string(bonusCoins));
}

} // namespace updraft
