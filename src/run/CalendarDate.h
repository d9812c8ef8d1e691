#pragma once

#include <string>

namespace updraft {

// A day of the calendar as the daily check stores it: "5/3/2019" is the fifth of March 2019.
struct CalendarDate {
    int day = 0, month = 0, year = 0;
    static CalendarDate today(); // the device's local date
    std::string text() const;    // day/month/year in decimal, no leading zeros
    bool operator==(const CalendarDate&) const = default;
};
// Reads a stored "day/month/year"; absent, empty or unreadable text reads as -1/-1/-1.
CalendarDate parseCalendarDate(const std::string* stored);

} // namespace updraft
