#include "RunFixture.h"

#include "player/DataManager.h"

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
    const CalendarDate others[] = {{today.day, today.month, today.year - 1},
                                   {today.day, today.month % 12 + 1, today.year},
                                   {today.day % 28 + 1, today.month, today.year}};
    for (CalendarDate other : others) {
        storeDate(other.text());
        EXPECT_FALSE(game.checkIfSameDay()) << other.text();
    }
}

TEST(CalendarDates, storedWithoutLeadingZerosAndReadBack) {
    EXPECT_EQ((CalendarDate{5, 3, 2019}).text(), "5/3/2019");
    struct Case {
        const char* stored;
        CalendarDate read;
    };
    for (Case c : {Case{"5/3/2019", {5, 3, 2019}}, Case{"31/12/1999", {31, 12, 1999}}, Case{"", {-1, -1, -1}},
                   Case{"-1/-1/-1", {-1, -1, -1}}, Case{"5/3", {-1, -1, -1}}, Case{"a/b/c", {-1, -1, -1}}}) {
        std::string text = c.stored;
        EXPECT_EQ(parseCalendarDate(&text), c.read) << c.stored;
    }
    EXPECT_EQ(parseCalendarDate(nullptr), (CalendarDate{-1, -1, -1}));
}

} // namespace
