#pragma once

#include <cstdint>
#include <string>

namespace updraft::server {

// The HTTP date form (IMF-fixdate) of Unix seconds: the Date header, from which clients measure
// their clock's offset, and a file's Last-Modified.
std::string httpDate(int64_t unixSeconds);

} // namespace updraft::server
