/*
 * Waits for the game-ready notification, then starts the push service once and forwards the
 * device's push id to the backend. onEnable registers with the notification centre, and the first
 * delivery unregisters and sets started, which blocks any later registration. After that the push
 * service's callbacks drive the code: a subscription change passes through subscriptionObserver to
 * sendPushId, whose reply ends in onSuccess or onFailure, and those two only log. Callbacks given
 * to the push service and backend hold a weak reference to lifetime, so one arriving after this
 * object is destroyed does nothing.
 */
#include "PushNotificationsInit.h"

#include "backend/GameService.h"
#include "boot/NotificationCenter.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/services/Services.h"

#include <nlohmann/json.hpp>

namespace updraft {

namespace {

constexpr const char* gameReady = "Game.Ready";

// Adding and removing each build a handler here, so both name the same method on the same object.
NotificationHandler readyHandler(PushNotificationsInit& self) {
    return NotificationHandler::method<&PushNotificationsInit::onGameReady>(self);
}

std::string describe(const PushSubscriptionState& state) {
    // An absent id prints as null and a present one in quotes, so an empty id shows as "" and the
    // two can be told apart in the log.
    return std::string("{userId: ") + (state.userId ? "\"" + *state.userId + "\"" : "null") +
           ", subscribed: " + (state.subscribed ? "true" : "false") + "}";
}

} // namespace

PushNotificationsInit::~PushNotificationsInit() { onDisable(); }

void PushNotificationsInit::awake() { claimInstance(); }

void PushNotificationsInit::onEnable() {
    // Enabling twice must not register twice, and once started there is nothing left to wait for.
    if (started || observing) return;
    NotificationCenter::instance().AddObserver(readyHandler(*this), gameReady);
    observing = true;
}

void PushNotificationsInit::onDisable() {
    if (!observing) return;
    NotificationCenter::instance().RemoveObserver(readyHandler(*this), gameReady);
    observing = false;
}

void PushNotificationsInit::onGameReady(const void*, const std::any&) {
    // Leaves the centre first, so a later game-ready notification does not come back here.
    onDisable();
    if (started) return;
    started = true;
    PushService& push = Services::current().push();
    // Added before start(), so that changes reported from then on find the observer in place.
    push.addSubscriptionObserver([this, alive = std::weak_ptr<int>(lifetime)](const PushSubscriptionChange& change) {
        if (!alive.expired()) subscriptionObserver(change);
    });
    push.start(Settings::instance().get("push_app_id"),
               [this, alive = std::weak_ptr<int>(lifetime)](const PushNotificationOpened& opened) {
                   if (!alive.expired()) HandleNotificationOpened(opened);
               });
    push.setInFocusDisplay(PushInFocusDisplay::Notification);
    push.clearDeliveredNotifications();
    const PushSubscriptionState subscription = push.permissionSubscriptionState().subscription;
    // At start-up only a real id is worth sending; an empty one would clear a good stored id.
    if (subscription.userId && !subscription.userId->empty()) {
        sendPushId(*subscription.userId);
        logLine("one signal id:" + *subscription.userId);
    }
    push.registerForPushNotifications();
}

void PushNotificationsInit::subscriptionObserver(const PushSubscriptionChange& stateChanges) {
    logLine("stateChanges: {from: " + describe(stateChanges.from) + ", to: " + describe(stateChanges.to) + "}");
    logLine("stateChanges.to.userId: " + stateChanges.to.userId.value_or(""));
    logLine(std::string("stateChanges.to.subscribed: ") + (stateChanges.to.subscribed ? "True" : "False"));
    // An empty id is sent too: it tells the backend the subscription is gone.
    if (stateChanges.to.userId) sendPushId(*stateChanges.to.userId);
    logLine("one signal id:" + stateChanges.to.userId.value_or(""));
}

void PushNotificationsInit::HandleNotificationOpened(const PushNotificationOpened&) {}

void PushNotificationsInit::sendPushId(const std::string& userId) {
    auto alive = std::weak_ptr<int>(lifetime);
    GameService::setPlayerPushId(
        userId,
        [this, alive](const ServerResponse& response) {
            if (!alive.expired()) onSuccess(response);
        },
        [this, alive](const std::string& error) {
            if (!alive.expired()) onFailure(error);
        });
}

void PushNotificationsInit::onSuccess(const ServerResponse& response) {
    logLine("push id sent to the backend");
    logLine(response.result);
    logLine(nlohmann::json{{"result", response.result}}.dump());
}

void PushNotificationsInit::onFailure(const std::string& response) {
    logLine("push id could not be sent to the backend");
    logLine(response);
}

} // namespace updraft
