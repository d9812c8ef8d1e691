#include "Week.h"

namespace updraft::server {

int64_t weekStart(int64_t unixTime) {
    constexpr int64_t day = 86400;
    constexpr int64_t week = 7 * day;
    // 1970-01-01 was a Thursday, so Mondays fall 4 days after multiples of a week.
    constexpr int64_t mondayOffset = 4 * day;
    int64_t sinceMonday = (unixTime - mondayOffset) % week;
    if (sinceMonday < 0) sinceMonday += week;
    return unixTime - sinceMonday;
}

} // namespace updraft::server
