/*
 * Formats Unix seconds as a UTC date with fixed English day and month names, so the process locale
 * never changes the text.
 */
#include "HttpDate.h"

#include <cstdio>
#include <ctime>

namespace updraft::server {

std::string httpDate(int64_t unixSeconds) {
    static constexpr const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::time_t time = static_cast<std::time_t>(unixSeconds);
    std::tm utc{};
    gmtime_r(&time, &utc);
    char text[40];
    // Zero gives "Thu, 01 Jan 1970 00:00:00 GMT"; tm_year counts from 1900.
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", days[utc.tm_wday], utc.tm_mday,
                  months[utc.tm_mon], utc.tm_year + 1900, utc.tm_hour, utc.tm_min, utc.tm_sec);
    return text;
}

} // namespace updraft::server
