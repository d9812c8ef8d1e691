#pragma once

#include <cstdint>
#include <string>

namespace updraft::server {

// Event counts in fixed time windows, kept where every server of a deployment sees them (the
// limiters' failed authentications, sign-ups and scores). A window is named by its key and the
// Unix time it starts; it may be forgotten once `expiresAt` has passed.
class SharedCounters {
public:
    virtual ~SharedCounters() = default;

    // The count of the window (0 when there is none).
    virtual int64_t windowCount(const std::string& key, int64_t windowStart) = 0;
    // Adds one event.
    virtual void addToWindow(const std::string& key, int64_t windowStart, int64_t expiresAt) = 0;
    // Adds one event unless the window holds `limit` already; false (nothing added) then.
    virtual bool takeFromWindow(const std::string& key, int64_t windowStart, int limit, int64_t expiresAt) = 0;
};

} // namespace updraft::server
