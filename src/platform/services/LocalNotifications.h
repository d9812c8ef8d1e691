#pragma once

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace updraft {

// One local notification as the phones' notification kits take it.
struct LocalNotification {
    std::string title;
    std::string body;
    std::chrono::system_clock::time_point fireDate;
    bool repeats = false;
    std::map<std::string, std::string> userInfo;
    std::string soundName;
    bool hasAction = false;  // iOS: the alert has an action button
    std::string actionLabel; // iOS: its label
    std::string tickerText;  // Android
    std::string largeIcon;   // Android: icon file name
    bool operator==(const LocalNotification&) const = default;
};

// The local-notification kit: reminders the device shows at a time, with the game closed or not.
class LocalNotifications {
public:
    virtual ~LocalNotifications() = default;

    // Cancels every scheduled notification of the app.
    virtual void cancelAll() = 0;
    virtual void schedule(const LocalNotification& notification) = 0;
    // Reminders that came due while the game was closed (or where nothing could show them),
    // each handed out once, oldest first.
    virtual std::vector<LocalNotification> takeRemindersDueWhileClosed() = 0;
};

} // namespace updraft
