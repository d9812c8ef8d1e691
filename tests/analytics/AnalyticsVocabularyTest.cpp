/*
 * Checks the texts that analytics reports are built from: numbers with at most seven significant
 * digits, and enum members spelled as in the code.
 */
#include "analytics/AnalyticsVocabulary.h"

#include <gtest/gtest.h>

using namespace updraft;

namespace {

TEST(AnalyticsNumber, hasUpToSevenSignificantDigitsAndNoTrailingZeros) {
    struct Case {
        float value;
        const char* text;
        const char* why;
    } cases[] = {
        {153.0f, "153", "a whole number carries no decimal point"},
        {12.5f, "12.5", "no trailing zeros"},
        {1.0f / 3.0f, "0.3333333", "seven significant digits"},
        {1.25f, "1.25", "a press of a second and a quarter"},
        {0.0f, "0", "nothing pressed"},
        {1234.567f, "1234.567", "seven digits across the point"},
        {0.1f, "0.1", "the float's error stays beyond the seventh digit"},
    };
    // 0.1f is really 0.10000000149, which at seven digits is 0.1000000 and loses its zeros to
    // become "0.1".
    for (const Case& c : cases) EXPECT_EQ(analyticsNumber(c.value), c.text) << c.why;
}

// These spellings are what the event service receives, so renaming a member also renames the event
// or parameter in the reports.
TEST(AnalyticsVocabulary, namesAreTheMembersAsWritten) {
    EXPECT_EQ(name(CustomAnalyticsEvent::ad_on_screen), "ad_on_screen");
    EXPECT_EQ(name(CustomAnalyticsEvent::crosspromo_drawer_moregamesclicked), "crosspromo_drawer_moregamesclicked");
    EXPECT_EQ(name(CustomAnalyticsEvent::end_level), "end_level");
    EXPECT_EQ(name(CustomAnalyticsParameter::game_time), "game_time");
    EXPECT_EQ(name(CustomAttributionEvent::tutorialCompleted), "tutorialCompleted");
}

} // namespace
