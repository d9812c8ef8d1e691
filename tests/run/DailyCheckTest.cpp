/*
 * Checks that asking whether today was already seen also records today, so the first call answers
 * false and the next true.
 */
#include "RunFixture.h"

#include "player/DataManager.h"
#include "run/CalendarDate.h"

#include <gtest/gtest.h>

#include <string>

using namespace updraft;

namespace {

struct DailyCheck : ::testing::Test, test::RunFixture {
    void storeDate(const std::string& text) {
        PlayerData data = DataManager::Deserialize();
        data.dailyRewardDate = text;
        DataManager::Serialize(data);
    }
};

TEST_F(DailyCheck, onlyTheFirstCheckOfADayAnswersFalse) {
    EXPECT_FALSE(game.checkIfSameDay()) << "a fresh file holds no date";
    EXPECT_TRUE(game.checkIfSameDay());
    EXPECT_EQ(DataManager::Deserialize().dailyRewardDate, CalendarDate::today().text());
}

TEST_F(DailyCheck, anotherDayMonthOrYearIsANewDay) {
    CalendarDate today = CalendarDate::today();
    // Each date differs from today in one field. The remainders wrap month 12 to 1 and day 28 to
    // 1, keeping both in range.
    const CalendarDate others[] = {{today.day, today.month, today.year - 1},
                                   {today.day, today.month % 12 + 1, today.year},
                                   {today.day % 28 + 1, today.month, today.year}};
    for (CalendarDate other : others) {
        // Stored anew for each case, because the check before it wrote today's date.
        storeDate(other.text());
        EXPECT_FALSE(game.checkIfSameDay()) << other.text();
    }
}

} // namespace
