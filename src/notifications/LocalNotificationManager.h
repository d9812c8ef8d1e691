#pragma once

#include "notifications/NotificationData.h"
#include "platform/core/Component.h"

#include <array>
#include <cstdint>
#include <string>

namespace updraft {

// Keeps a ladder of six reminders (1, 4, 7, 14, 30 and 60 days) counted from the last time
// its scene started: every start cancels the old ladder and schedules a new one, so a player
// who comes back within a day never sees the first reminder.
class LocalNotificationManager : public Component {
public:
    NotificationData day1;
    NotificationData day4;
    NotificationData day7;
    NotificationData day14;
    NotificationData day30;
    NotificationData day60;

    static constexpr const char* contentFile = "data/reminders.json";

    using Ladder = std::array<NotificationData, 6>;
    // The six texts of the content file's members "day1" ... "day60", in ladder order
    // (ContentError for a missing or empty one).
    static Ladder readTexts(const ContentNode& reminders);
    void setTexts(const Ladder& texts);

    void start() override;

    void setAllNotifications();
    void setNotification(const std::string& title, const std::string& body, int64_t secondsUntilNotification);
    void removeAll();
};

} // namespace updraft
