#include "server/store/BoardCache.h"

#include <gtest/gtest.h>

namespace updraft::server {
namespace {

using Clock = BoardCache::Clock;

// A cache of boards three rows deep holding the all-time "single" board: 300, 200, 100.
struct KeptBoard : ::testing::Test {
    BoardCache cache{{.depth = 3, .freshFor = std::chrono::milliseconds(1000), .boardsLimit = 10}};
    Clock::time_point now = Clock::now();
    std::vector<BoardRow> rows{{1, "Ann", 300}, {2, "Bo", 200}, {3, "Cy", 100}};

    void SetUp() override {
        auto ticket = cache.beginRead("single", allTimePeriod);
        ASSERT_TRUE(cache.install("single", allTimePeriod, ticket, rows, now));
    }
    bool kept() { return cache.find("single", allTimePeriod, 3, now).has_value(); }
};

TEST_F(KeptBoard, survivesRaisedScoresThatCannotReachItAndGoesWithThoseThatMay) {
    struct Case {
        const char* why;
        std::string mode;
        int64_t period;
        int64_t accountId;
        int64_t value;
        bool keptAfter;
    };
    const Case cases[] = {
        {"below the lowest row, by a player not on it", "single", allTimePeriod, 9, 99, true},
        {"another mode's board", "double", allTimePeriod, 9, 1000, true},
        {"another period's board", "single", 1700000000, 9, 1000, true},
        {"as high as the lowest row: may take its place", "single", allTimePeriod, 9, 100, false},
        {"above the lowest row", "single", allTimePeriod, 9, 250, false},
        {"a player on the board moves up, even by a little", "single", allTimePeriod, 3, 101, false},
    };
    for (const Case& c : cases) {
        SetUp();
        cache.scoreRaised(c.mode, c.period, c.accountId, c.value);
        EXPECT_EQ(kept(), c.keptAfter) << c.why;
    }
}

TEST_F(KeptBoard, servesShorterBoardsFromItsRowsAndNotLongerOnes) {
    auto two = cache.find("single", allTimePeriod, 2, now);
    ASSERT_TRUE(two);
    ASSERT_EQ(two->size(), 2u);
    EXPECT_EQ((*two)[1].name, "Bo");
    EXPECT_FALSE(cache.find("single", allTimePeriod, 4, now)) << "deeper than the cache keeps";
}

TEST_F(KeptBoard, isServedForItsFreshTimeOnly) {
    EXPECT_TRUE(cache.find("single", allTimePeriod, 3, now + std::chrono::milliseconds(999)));
    EXPECT_FALSE(cache.find("single", allTimePeriod, 3, now + std::chrono::milliseconds(1000)));
}

TEST_F(KeptBoard, goesWhenEverythingChanges) {
    cache.everythingChanged();
    EXPECT_FALSE(kept());
}

TEST(BoardCache, aBoardShorterThanItsDepthTakesAnyRaisedScore) {
    BoardCache cache({.depth = 3});
    auto now = Clock::now();
    auto ticket = cache.beginRead("single", allTimePeriod);
    ASSERT_TRUE(cache.install("single", allTimePeriod, ticket, {{1, "Ann", 300}, {2, "Bo", 200}}, now));
    cache.scoreRaised("single", allTimePeriod, 9, 1);
    EXPECT_FALSE(cache.find("single", allTimePeriod, 3, now));
}

// The race: a reader takes its ticket and reads the old board; a commit raises a score onto
// it and moves the board on before the reader hands its rows in. They must not be kept.
TEST(BoardCache, rowsReadBeforeACommitThatMovedTheBoardOnAreNotKept) {
    BoardCache cache({.depth = 3});
    auto now = Clock::now();
    auto ticket = cache.beginRead("single", allTimePeriod);
    cache.scoreRaised("single", allTimePeriod, 9, 500); // nothing kept yet: it may change anything
    EXPECT_FALSE(cache.install("single", allTimePeriod, ticket, {{1, "Ann", 300}}, now));
    EXPECT_FALSE(cache.find("single", allTimePeriod, 3, now));

    auto fresh = cache.beginRead("single", allTimePeriod);
    EXPECT_TRUE(cache.install("single", allTimePeriod, fresh, {{9, "Di", 500}, {1, "Ann", 300}}, now));
    EXPECT_TRUE(cache.find("single", allTimePeriod, 3, now));
}

// Rows handed in just before the commit's notice are kept for a moment, then the notice
// finds them (they are the rows it judges by) and moves the board on: never served after it.
TEST(BoardCache, rowsHandedInBeforeTheCommitsNoticeAreNotServedAfterIt) {
    BoardCache cache({.depth = 3});
    auto now = Clock::now();
    auto ticket = cache.beginRead("single", allTimePeriod);
    ASSERT_TRUE(cache.install("single", allTimePeriod, ticket, {{1, "Ann", 300}}, now));
    cache.scoreRaised("single", allTimePeriod, 9, 500);
    EXPECT_FALSE(cache.find("single", allTimePeriod, 3, now));
}

TEST(BoardCache, aBoardDroppedForRoomRefusesATicketTakenBeforeTheDrop) {
    BoardCache cache({.depth = 3, .boardsLimit = 1});
    auto now = Clock::now();
    auto old = cache.beginRead("single", allTimePeriod);
    cache.beginRead("double", allTimePeriod); // no room: every board is dropped
    cache.beginRead("single", allTimePeriod); // met again, at a generation of its own
    EXPECT_FALSE(cache.install("single", allTimePeriod, old, {{1, "Ann", 300}}, now));
}

} // namespace
} // namespace updraft::server
