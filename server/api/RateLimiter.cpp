/*
 * Each public call takes one of two paths: the shared counters once share() has set them,
 * otherwise the local map under the mutex. Local windows open in windowFor(), which first clears
 * ended ones, so memory is given back when events are recorded and not by isBlocked().
 */
#include "RateLimiter.h"

#include <arpa/inet.h>
#include <cstdio>

namespace updraft::server {

// The caller holds the lock. An ended window counts as absent: with 60-second windows, one begun
// at 100 can block up to 159 but no longer at 160.
bool RateLimiter::blockedLocked(const std::string& key, int64_t now) {
    auto it = windows.find(key);
    if (it == windows.end() || now - it->second.start >= windowSeconds) return false;
    return it->second.count >= limit;
}

// The counters are not owned and must outlive their use here. The pointer is read without the
// lock, so set it before other threads use the limiter.
void RateLimiter::share(SharedCounters& counters, std::string scope) {
    shared = &counters;
    sharedScope = std::move(scope) + ":";
}

bool RateLimiter::isBlocked(const std::string& key, int64_t now) {
    if (shared) {
        bool blocked = shared->windowCount(sharedScope + key, windowStart(now)) >= limit;
        if (blocked) ++refused;
        return blocked;
    }
    std::lock_guard guard(lock);
    bool blocked = blockedLocked(key, now);
    if (blocked) ++refused;
    return blocked;
}

void RateLimiter::record(const std::string& key, int64_t now) {
    if (shared) {
        int64_t start = windowStart(now);
        shared->addToWindow(sharedScope + key, start, start + windowSeconds);
        return;
    }
    std::lock_guard guard(lock);
    ++windowFor(key, now).count;
}

bool RateLimiter::take(const std::string& key, int64_t now) {
    if (shared) {
        int64_t start = windowStart(now);
        bool taken = shared->takeFromWindow(sharedScope + key, start, limit, start + windowSeconds);
        if (!taken) ++refused;
        return taken;
    }
    std::lock_guard guard(lock);
    // Checking and counting under one hold of the lock keeps two threads from both taking the last
    // place.
    if (blockedLocked(key, now)) {
        ++refused;
        return false;
    }
    ++windowFor(key, now).count;
    return true;
}

RateLimiter::Window& RateLimiter::windowFor(const std::string& key, int64_t now) {
    forgetOldWindows(now);
    Window& window = windows[key];
    if (window.count == 0 || now - window.start >= windowSeconds) {
        // The map entry and its queue entry get the same start, which forgetOldWindows() compares
        // before it erases.
        window = {now, 0};
        opened.emplace_back(now, key);
    }
    return window;
}

// A key renewed since a queued window began has a newer entry further on; only the entry of its
// current window removes it.
void RateLimiter::forgetOldWindows(int64_t now) {
    while (!opened.empty() && now - opened.front().first >= windowSeconds) {
        auto it = windows.find(opened.front().second);
        if (it != windows.end() && it->second.start == opened.front().first) windows.erase(it);
        opened.pop_front();
    }
}

std::string addressKey(const std::string& address) {
    std::string text = address;
    if (text.starts_with("::ffff:") && text.find('.') != std::string::npos) return text.substr(7);
    unsigned char bytes[16];
    if (inet_pton(AF_INET6, text.c_str(), bytes) != 1) return text;
    // The first eight bytes are the /64. Printing them from binary gives one key for every
    // spelling of the same address.
    char prefix[64];
    std::snprintf(prefix, sizeof prefix, "%02x%02x:%02x%02x:%02x%02x:%02x%02x::/64", bytes[0], bytes[1], bytes[2],
                  bytes[3], bytes[4], bytes[5], bytes[6], bytes[7]);
    return prefix;
}

} // namespace updraft::server
