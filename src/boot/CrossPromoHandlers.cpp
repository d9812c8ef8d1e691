#include "CrossPromoHandlers.h"

#include "crosspromo/TarvoCrossPromo.h"

#include "platform/services/Services.h"
#include "run/GameManager.h"

#include <string>

namespace updraft {

namespace {

void send(const char* event) { Services::current().eventAnalytics().logEvent(event); }

void sendWithGame(const char* event, const std::string& id) {
    Services::current().eventAnalytics().logEvent(event, "game_id", id);
}

} // namespace

void subscribeCrossPromoHandlers(TarvoCrossPromo& promo) {
    promo.crosspromo_single_requested = [] { send("crosspromo_single_requested"); };
    promo.crosspromo_single_shown = [](const std::string& id) { sendWithGame("crosspromo_single_shown", id); };
    promo.crosspromo_single_clicked = [](const std::string& id) { sendWithGame("crosspromo_single_clicked", id); };
    promo.crosspromo_single_closed = [] { send("crosspromo_single_closed"); };
    promo.crosspromo_drawer_requested = [] { send("crosspromo_drawer_requested"); };
    promo.crosspromo_drawer_Shown = [](int) {
        if (GameManager* game = GameManager::Instance) game->expendView();
        send("crosspromo_drawer_shown");
    };
    promo.crosspromo_drawer_clicked = [](const std::string& id) { sendWithGame("crosspromo_drawer_clicked", id); };
    promo.crosspromo_drawer_moregamesclicked = [] { send("crosspromo_drawer_moregamesclicked"); };
    promo.crosspromo_drawer_closed = [] {
        if (GameManager* game = GameManager::Instance) game->shrinkView();
        send("crosspromo_drawer_closed");
    };
}

} // namespace updraft
