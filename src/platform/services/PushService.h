#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace updraft {

// The device's push subscription as the push service reports it.
struct PushSubscriptionState {
    std::optional<std::string> userId; // the id the backend addresses pushes to
    bool subscribed = false;
    bool operator==(const PushSubscriptionState&) const = default;
};

struct PushSubscriptionChange {
    PushSubscriptionState from;
    PushSubscriptionState to;
};

struct PushPermissionSubscriptionState {
    bool permissionGranted = false;
    PushSubscriptionState subscription;
};

// A push notification the player opened.
struct PushNotificationOpened {
    std::string title;
    std::string body;
};

// How a push that arrives while the game is in front is shown.
enum class PushInFocusDisplay { None, InAppAlert, Notification };

// The push-notification service. Observers and handlers run on the main thread.
class PushService {
public:
    virtual ~PushService() = default;

    // Called with every change of the subscription, from the first one on.
    virtual void addSubscriptionObserver(std::function<void(const PushSubscriptionChange&)> observer) = 0;
    // Starts the service for the app id; onOpened runs when the player opens a push.
    virtual void start(std::string_view appId, std::function<void(const PushNotificationOpened&)> onOpened) = 0;
    virtual void setInFocusDisplay(PushInFocusDisplay mode) = 0;
    // Removes the app's delivered pushes from the notification tray.
    virtual void clearDeliveredNotifications() = 0;
    virtual PushPermissionSubscriptionState permissionSubscriptionState() const = 0;
    // Asks for the permission (the platform may ask the player) and subscribes.
    virtual void registerForPushNotifications() = 0;
};

} // namespace updraft
