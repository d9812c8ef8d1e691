#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace updraft::server {

// Counts failed authentications per client address in fixed windows. An address that has
// failed `limit` times within the current window is refused until the window ends.
class RateLimiter {
public:
    RateLimiter(int limit, int64_t windowSeconds) : limit(limit), windowSeconds(windowSeconds) {}

    bool isBlocked(const std::string &address, int64_t now);
    void recordFailure(const std::string &address, int64_t now);

private:
    struct Window {
        int64_t start = 0;
        int failures = 0;
    };
    void forgetOldWindows(int64_t now);

    int limit;
    int64_t windowSeconds;
    std::mutex lock;
    std::unordered_map<std::string, Window> windows;
};

} // namespace updraft::server
