/*
 * Records push calls as text and lets a test play the service's side: changeSubscription reaches
 * the observers, openNotification the handler from the latest start.
 */
#include "FakePushService.h"

namespace updraft {

void FakePushService::addSubscriptionObserver(std::function<void(const PushSubscriptionChange&)> observer) {
    calls.emplace_back("addSubscriptionObserver");
    if (observer) observers.push_back(std::move(observer));
}

void FakePushService::start(std::string_view appId, std::function<void(const PushNotificationOpened&)> onOpened) {
    calls.push_back("start " + std::string(appId));
    opened = std::move(onOpened);
}

void FakePushService::setInFocusDisplay(PushInFocusDisplay mode) {
    calls.push_back("setInFocusDisplay " + std::to_string(static_cast<int>(mode)));
}

PushPermissionSubscriptionState FakePushService::permissionSubscriptionState() const {
    calls.emplace_back("permissionSubscriptionState");
    return reported;
}

void FakePushService::changeSubscription(PushSubscriptionState to) {
    // Built while `reported` still holds the old subscription; the new one is stored before the
    // observers run, so they can read it back.
    PushSubscriptionChange changed{reported.subscription, to};
    reported.subscription = std::move(to);
    // A copy, since an observer that adds another would grow the vector being walked.
    auto current = observers;
    for (auto& observer : current) observer(changed);
}

bool FakePushService::openNotification(const PushNotificationOpened& notification) {
    if (!opened) return false;
    opened(notification);
    return true;
}

// The search is pinned to position 0, so an empty prefix counts every call.
size_t FakePushService::callsStartingWith(std::string_view prefix) const {
    size_t n = 0;
    for (const std::string& call : calls)
        if (call.rfind(prefix, 0) == 0) ++n;
    return n;
}

} // namespace updraft
