/*
 * Connects the promotion's events to analytics and, for the drawer, to the game scene's menu. The
 * lambdas capture nothing and look up both singletons when an event fires, so they hold no pointer
 * that a scene change could leave dangling. An event that fires while a singleton is absent skips
 * that part.
 */
#include "CrossPromoHandlers.h"

#include "crosspromo/TarvoCrossPromo.h"

#include "analytics/AnalyticsManager.h"
#include "run/GameManager.h"

#include <string>

namespace updraft {

namespace {

using Event = CustomAnalyticsEvent;

void send(Event event) {
    if (AnalyticsManager* analytics = AnalyticsManager::Instance) analytics->sendEventAnalytics(event);
}

void sendWithGame(Event event, const std::string& id) {
    if (AnalyticsManager* analytics = AnalyticsManager::Instance)
        analytics->sendEventAnalytics(event, {{CustomAnalyticsParameter::game_id, id}});
}

} // namespace

void subscribeCrossPromoHandlers(TarvoCrossPromo& promo) {
    promo.crosspromo_single_requested = [] { send(Event::crosspromo_single_requested); };
    promo.crosspromo_single_shown = [](const std::string& id) { sendWithGame(Event::crosspromo_single_shown, id); };
    promo.crosspromo_single_clicked = [](const std::string& id) { sendWithGame(Event::crosspromo_single_clicked, id); };
    promo.crosspromo_single_closed = [] { send(Event::crosspromo_single_closed); };
    promo.crosspromo_drawer_requested = [] { send(Event::crosspromo_drawer_requested); };
    // The int argument is ignored. The menu makes room before the event is sent, and does so even
    // without analytics; the closed handler reverses it in the same order.
    promo.crosspromo_drawer_Shown = [](int) {
        if (GameManager* game = GameManager::Instance) game->expendView();
        send(Event::crosspromo_drawer_shown);
    };
    promo.crosspromo_drawer_clicked = [](const std::string& id) { sendWithGame(Event::crosspromo_drawer_clicked, id); };
    promo.crosspromo_drawer_moregamesclicked = [] { send(Event::crosspromo_drawer_moregamesclicked); };
    promo.crosspromo_drawer_closed = [] {
        if (GameManager* game = GameManager::Instance) game->shrinkView();
        send(Event::crosspromo_drawer_closed);
    };
}

} // namespace updraft
