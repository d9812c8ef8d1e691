#pragma once

#include "platform/services/PushService.h"

#include <string>
#include <vector>

namespace updraft {

// Push for tests: every call is recorded in `calls` ("addSubscriptionObserver",
// "start <app id>", "setInFocusDisplay <n>", "clearDeliveredNotifications",
// "permissionSubscriptionState", "registerForPushNotifications"); the test sets the state the
// service reports and plays subscription changes and opened pushes.
class FakePushService final : public PushService {
public:
    PushPermissionSubscriptionState reported{true, {std::string("fake-push-id"), true}};
    mutable std::vector<std::string> calls;

    void addSubscriptionObserver(std::function<void(const PushSubscriptionChange&)> observer) override;
    void start(std::string_view appId, std::function<void(const PushNotificationOpened&)> onOpened) override;
    void setInFocusDisplay(PushInFocusDisplay mode) override;
    void clearDeliveredNotifications() override { calls.emplace_back("clearDeliveredNotifications"); }
    PushPermissionSubscriptionState permissionSubscriptionState() const override;
    void registerForPushNotifications() override { calls.emplace_back("registerForPushNotifications"); }

    // Sets the reported subscription to `to` and tells every observer, at once.
    void changeSubscription(PushSubscriptionState to);
    // Runs the opened-push handler given at start; false when there is none.
    bool openNotification(const PushNotificationOpened& notification);
    size_t observerCount() const { return observers.size(); }
    // How many calls begin with `prefix`.
    size_t callsStartingWith(std::string_view prefix) const;

private:
    std::vector<std::function<void(const PushSubscriptionChange&)>> observers;
    std::function<void(const PushNotificationOpened&)> opened;
};

} // namespace updraft
