#pragma once

#include <cstdint>

namespace updraft::server {

// The start of the week that holds `unixTime`: the latest Monday 00:00:00 UTC at or before it.
// Weekly boards collect the scores submitted from that instant until the next Monday's.
int64_t weekStart(int64_t unixTime);

} // namespace updraft::server
