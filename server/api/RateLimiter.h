#pragma once

#include "server/store/SharedCounters.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

namespace updraft::server {

// Counts events per key (an address, an account) in fixed windows. A key with `limit` events
// in the current window is blocked until the window ends.
// Alone, a limiter counts in this process, each key's window starting at its first event.
// Shared, it counts in `SharedCounters` under `scope`, in windows aligned to the clock, so that
// every server behind one load balancer sees the same counts.
class RateLimiter {
public:
    RateLimiter(int limit, int64_t windowSeconds) : limit(limit), windowSeconds(windowSeconds) {}

    void share(SharedCounters& counters, std::string scope);

    bool isBlocked(const std::string& key, int64_t now);
    void record(const std::string& key, int64_t now);
    // Records one event if the key is not blocked; false (nothing recorded) when it is.
    bool take(const std::string& key, int64_t now);

    // Keys whose window is still held (tests and benchmarks: ended ones are let go).
    size_t trackedKeys() {
        std::lock_guard guard(lock);
        return windows.size();
    }

    // How many times a blocked key was refused, for the metrics.
    uint64_t refusals() const { return refused.load(); }

private:
    struct Window {
        int64_t start = 0;
        int count = 0;
    };
    bool blockedLocked(const std::string& key, int64_t now);
    int64_t windowStart(int64_t now) const { return windowSeconds > 0 ? now - now % windowSeconds : now; }
    void forgetOldWindows(int64_t now);
    Window& windowFor(const std::string& key, int64_t now);

    int limit;
    int64_t windowSeconds;
    std::mutex lock;
    std::unordered_map<std::string, Window> windows;
    // Every window opened, oldest first: ended ones are dropped from the front in amortised
    // constant time, however many keys are live.
    std::deque<std::pair<int64_t, std::string>> opened;
    std::atomic<uint64_t> refused{0};
    SharedCounters* shared = nullptr;
    std::string sharedScope;
};

// The key an address is limited under: an IPv4 address as it is, an IPv6 address by its /64
// (one subscriber gets a whole /64, so single addresses would be free to rotate).
std::string addressKey(const std::string& address);

} // namespace updraft::server
