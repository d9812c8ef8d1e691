/*
 * Schedules six one-time reminders, from 1 to 60 days ahead, each time the component starts. Texts
 * are read from content into a Ladder, copied into the day fields by setTexts, and turned into
 * notifications from there. setTexts therefore has to come before start; later changes take effect
 * only when setAllNotifications runs again.
 */
#include "LocalNotificationManager.h"

#include "course/ContentReader.h"
#include "platform/services/Services.h"

#include <chrono>

namespace updraft {

namespace {
constexpr int64_t secondsPerDay = 86400;
} // namespace

LocalNotificationManager::Ladder LocalNotificationManager::readTexts(const ContentNode& reminders) {
    reminders.allowOnly({"day1", "day4", "day7", "day14", "day30", "day60"});
    auto read = [&reminders](const char* day) { return NotificationData::fromContent(reminders.member(day)); };
    // The order is the contract with setTexts, which assigns by index: position 2 has to be day7.
    return {read("day1"), read("day4"), read("day7"), read("day14"), read("day30"), read("day60")};
}

void LocalNotificationManager::setTexts(const Ladder& texts) {
    day1 = texts[0];
    day4 = texts[1];
    day7 = texts[2];
    day14 = texts[3];
    day30 = texts[4];
    day60 = texts[5];
}

void LocalNotificationManager::start() { setAllNotifications(); }

void LocalNotificationManager::setAllNotifications() {
    // Clearing first restarts the countdown and prevents duplicates. A player who returns on day 3
    // gets the day4 reminder four days after that return.
    removeAll();
    setNotification(day1.title, day1.body, 1 * secondsPerDay);
    setNotification(day4.title, day4.body, 4 * secondsPerDay);
    setNotification(day7.title, day7.body, 7 * secondsPerDay);
    setNotification(day14.title, day14.body, 14 * secondsPerDay);
    setNotification(day30.title, day30.body, 30 * secondsPerDay);
    setNotification(day60.title, day60.body, 60 * secondsPerDay);
}

void LocalNotificationManager::setNotification(const std::string& title, const std::string& body,
                                               int64_t secondsUntilNotification) {
    LocalNotification reminder;
    reminder.title = title;
    reminder.body = body;
    // Counted from the moment of scheduling: 4 days is 4 * 86400 = 345600 seconds from now, at the
    // same time of day unless the clocks change.
    reminder.fireDate = std::chrono::system_clock::now() + std::chrono::seconds(secondsUntilNotification);
    reminder.repeats = false;
    reminder.soundName = "notification.mp3";
    reminder.hasAction = true;
    reminder.actionLabel = "ok";
    reminder.tickerText = "";
    reminder.largeIcon = "NativePlugins.png";
    Services::current().localNotifications().schedule(reminder);
}

void LocalNotificationManager::removeAll() { Services::current().localNotifications().cancelAll(); }

} // namespace updraft
