#include "server/api/RateLimiter.h"

#include <gtest/gtest.h>

#include <string>

namespace updraft::server {
namespace {

TEST(RateLimiter, aKeyIsBlockedAtItsLimitUntilItsWindowEnds) {
    RateLimiter limiter(3, 60);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(limiter.take("a", 100 + i)) << i;
    EXPECT_FALSE(limiter.take("a", 159)) << "the window opened at 100 lasts to 160";
    EXPECT_TRUE(limiter.take("b", 159)) << "other keys count apart";
    EXPECT_TRUE(limiter.take("a", 160)) << "a new window";
    EXPECT_EQ(limiter.refusals(), 1u);
}

// Ended windows are let go as time moves on, whatever the number of keys, and a key renewed in
// a later window is kept although its first window's entry is among those let go.
TEST(RateLimiter, endedWindowsAreLetGoAndRenewedKeysKept) {
    RateLimiter limiter(5, 60);
    for (int i = 0; i < 30000; ++i) limiter.record("k" + std::to_string(i), 1000);
    limiter.record("renewed", 1000);
    EXPECT_EQ(limiter.trackedKeys(), 30001u);
    limiter.record("renewed", 1061); // its first window ended: a second one starts
    for (int i = 0; i < 4; ++i) limiter.record("renewed", 1062);
    limiter.record("late", 1062);
    EXPECT_EQ(limiter.trackedKeys(), 2u) << "only the keys with a live window";
    EXPECT_TRUE(limiter.isBlocked("renewed", 1100)) << "its second window's five events still count";
    EXPECT_FALSE(limiter.isBlocked("renewed", 1121));
}

} // namespace
} // namespace updraft::server
