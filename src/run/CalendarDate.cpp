/*
 * Converts between the device's local day and its stored "day/month/year" text.
 */
#include "CalendarDate.h"

#include <cstdlib>
#include <ctime>

namespace updraft {

CalendarDate CalendarDate::today() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The C library counts months from 0 and years from 1900.
    return {local.tm_mday, local.tm_mon + 1, local.tm_year + 1900};
}

std::string CalendarDate::text() const {
    return std::to_string(day) + "/" + std::to_string(month) + "/" + std::to_string(year);
}

CalendarDate parseCalendarDate(const std::string* stored) {
    const CalendarDate none{-1, -1, -1};
    if (!stored || stored->empty()) return none;
    CalendarDate date;
    int* parts[] = {&date.day, &date.month, &date.year};
    size_t from = 0;
    for (int i = 0; i < 3; ++i) {
        size_t slash = stored->find('/', from);
        // The last part takes all the remaining text, so "5/3/2019/1" leaves "2019/1", which fails
        // the whole-number test below.
        std::string part = stored->substr(from, i < 2 ? slash - from : std::string::npos);
        if ((i < 2 && slash == std::string::npos) || part.empty()) return none;
        char* end = nullptr;
        long value = std::strtol(part.c_str(), &end, 10);
        // Rejects a part with anything after its digits, such as "3a".
        if (*end != '\0') return none;
        *parts[i] = static_cast<int>(value);
        from = slash + 1;
    }
    return date;
}

} // namespace updraft
