#pragma once

#include "platform/services/LocalNotifications.h"

#include <string>
#include <vector>

namespace updraft {

// Local notifications for tests: `calls` records "cancelAll" and "schedule <title>" in order,
// `scheduled` holds what a cancel has not removed, and the test sets what came due while closed.
class FakeLocalNotifications final : public LocalNotifications {
public:
    std::vector<std::string> calls;
    std::vector<LocalNotification> scheduled;
    std::vector<LocalNotification> dueWhileClosed;

    void cancelAll() override {
        calls.emplace_back("cancelAll");
        scheduled.clear();
    }
    void schedule(const LocalNotification& notification) override {
        calls.push_back("schedule " + notification.title);
        scheduled.push_back(notification);
    }
    std::vector<LocalNotification> takeRemindersDueWhileClosed() override {
        calls.emplace_back("takeRemindersDueWhileClosed");
        std::vector<LocalNotification> taken;
        taken.swap(dueWhileClosed);
        return taken;
    }
};

} // namespace updraft
