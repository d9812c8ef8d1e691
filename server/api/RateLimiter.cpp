#include "RateLimiter.h"

namespace updraft::server {
namespace {

// Past this many tracked addresses, windows that have ended are dropped.
constexpr size_t pruneAbove = 10000;

} // namespace

bool RateLimiter::isBlocked(const std::string &address, int64_t now) {
    std::lock_guard guard(lock);
    auto it = windows.find(address);
    if (it == windows.end() || now - it->second.start >= windowSeconds) return false;
    return it->second.failures >= limit;
}

void RateLimiter::recordFailure(const std::string &address, int64_t now) {
    std::lock_guard guard(lock);
    if (windows.size() > pruneAbove) forgetOldWindows(now);
    Window &window = windows[address];
    if (now - window.start >= windowSeconds) window = {now, 0};
    ++window.failures;
}

void RateLimiter::forgetOldWindows(int64_t now) {
    std::erase_if(windows, [&](const auto &entry) { return now - entry.second.start >= windowSeconds; });
}

} // namespace updraft::server
