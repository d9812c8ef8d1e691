/*
 * Pins a date's stored form, day/month/year, and the -1 in each field that stands for text that is
 * empty, incomplete or not numeric.
 */
#include "run/CalendarDate.h"

#include <gtest/gtest.h>

#include <string>

using namespace updraft;

namespace {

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
    // Null means no stored text and reads like an unreadable one.
    EXPECT_EQ(parseCalendarDate(nullptr), (CalendarDate{-1, -1, -1}));
}

} // namespace
