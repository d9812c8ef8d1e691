/*
 * Pins the JSON text of the player record and the behaviour of the name lists inside it. The
 * record tests compare the exact text that toJson writes, or feed text to fromJson and check what
 * each field holds or that reading throws. The list test drives NameList alone, because its
 * capacity and change count are results that reading JSON must reproduce as well.
 */
#include "player/PlayerData.h"

#include <gtest/gtest.h>

using namespace updraft;

namespace {

TEST(PlayerData, theDefaultRecordsJsonIsExactlyTheBackupText) {
    EXPECT_EQ(PlayerData::defaultRecord().toJson(),
              R"({"currency":0,"dailyRewardDate":"","skinOwned":["MainSkin"],"trailOwned":["MainTrail"],)"
              R"("colorOwned":["MainColor"]})");
}

TEST(PlayerData, anAbsentDateIsWrittenAsEmptyText) {
    EXPECT_EQ(PlayerData{}.toJson(),
              R"({"currency":0,"dailyRewardDate":"","skinOwned":[],"trailOwned":[],"colorOwned":[]})");
}

TEST(PlayerData, jsonRoundTripsNamesInOrderWithNonAsciiTextAndNegativeBalances) {
    PlayerData data;
    data.currency = -15;
    data.dailyRewardDate = "9/12/2025";
    data.skinOwned = {"MainSkin", "Ballon rouge \"é\"", "热气球"};
    data.colorOwned = {"MainColor"};
    PlayerData read = PlayerData::fromJson(data.toJson());
    EXPECT_EQ(read.currency, -15);
    EXPECT_EQ(read.dailyRewardDate, data.dailyRewardDate);
    EXPECT_EQ(read.skinOwned.items(), data.skinOwned.items());
    EXPECT_EQ(read.colorOwned.items(), data.colorOwned.items());
}

TEST(PlayerData, readingJsonMatchesKeysByNameAndLeavesMissingOnesAsANewRecordHasThem) {
    PlayerData read = PlayerData::fromJson(R"({"extra":[1,2],"trailOwned":["A","B"],"currency":12})");
    EXPECT_EQ(read.currency, 12);
    EXPECT_FALSE(read.dailyRewardDate.has_value()) << "a missing date stays absent";
    EXPECT_EQ(read.skinOwned, NameList{});
    EXPECT_EQ(read.trailOwned.items(), (std::vector<std::string>{"A", "B"}));
    // Lists read from JSON are built by adding, so they grow as the game's own lists do.
    EXPECT_EQ(read.trailOwned.capacity(), 4);
    // Two names added to an empty list make two changes, while the capacity stays at the first
    // block of 4.
    EXPECT_EQ(read.trailOwned.version(), 2);
}

TEST(PlayerData, readingJsonRefusesTextThatIsNotTheRecord) {
    // 2147483648 is one above the largest int32_t, so it must be refused and not wrapped;
    // -2147483648 still fits and is read after the loop.
    const char* cases[] = {
        "",
        "[]",
        "{\"currency\":",
        R"({"currency":"12"})",
        R"({"currency":2147483648})",
        R"({"currency":1.5})",
        R"({"dailyRewardDate":3})",
        R"({"skinOwned":"MainSkin"})",
        R"({"colorOwned":[1]})",
    };
    for (const char* text : cases) EXPECT_THROW(PlayerData::fromJson(text), std::runtime_error) << text;
    EXPECT_EQ(PlayerData::fromJson(R"({"currency":-2147483648})").currency, INT32_MIN);
}

TEST(NameList, capacityStartsAtFourAndDoublesAndEveryAddCountsAChange) {
    NameList list;
    // Entry i is the capacity after i + 1 adds: the fifth add finds four slots full and moves to
    // 8, the ninth finds eight full and moves to 16.
    const int expectedCapacity[] = {4, 4, 4, 4, 8, 8, 8, 8, 16};
    for (int i = 0; i < 9; ++i) {
        list.add(std::string("n").append(std::to_string(i))); // not "n" + …: GCC 12 -O3 warns falsely
        EXPECT_EQ(list.capacity(), expectedCapacity[i]) << "after " << i + 1 << " adds";
        EXPECT_EQ(list.version(), i + 1);
    }
    EXPECT_TRUE(list.contains("n8"));
    EXPECT_FALSE(list.contains("n9"));
}

} // namespace
