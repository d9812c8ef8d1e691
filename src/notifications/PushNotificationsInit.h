#pragma once

#include "platform/core/Singleton.h"
#include "platform/services/PushService.h"

#include <any>
#include <memory>
#include <string>

namespace updraft {

struct ServerResponse;

// Starts the push service once the game is ready (the first "Game.Ready") and tells the
// backend the device's push id, then again at every change of the subscription. Made at boot
// with the other persistent objects; survives scene loads.
class PushNotificationsInit : public PersistentSingleton<PushNotificationsInit> {
public:
    // The notification centre outlives every engine: a component that goes without being
    // disabled (the engine shutting down) still leaves it.
    ~PushNotificationsInit() override;

    void awake() override;
    void onEnable() override;
    void onDisable() override;

    void onGameReady(const void* sender, const std::any& args);
    void subscriptionObserver(const PushSubscriptionChange& stateChanges);
    // A push the player opened: the game opens as it is.
    void HandleNotificationOpened(const PushNotificationOpened& result);

    void onSuccess(const ServerResponse& response);
    void onFailure(const std::string& response);

    // The push service has been started; it is never started again.
    bool hasStarted() const { return started; }

private:
    void sendPushId(const std::string& userId);

    bool started = false;
    bool observing = false;
    std::shared_ptr<int> lifetime = std::make_shared<int>(0);
};

} // namespace updraft
