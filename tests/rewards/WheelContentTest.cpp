/*
 * Checks the wheel's content from both sides: the game's own data must load and divide the circle
 * evenly, and faulty JSON passed to the parser as text must raise a ContentError that names the
 * source and the field. The faulty cases share one table and one loop.
 */
#include "rewards/WheelContent.h"

#include "course/ContentReader.h"

#include <gtest/gtest.h>

#include <string>

using namespace updraft;

namespace {

TEST(WheelContent, theGameWheelLoads) {
    WheelContent wheel = WheelContent::load();
    EXPECT_GE(wheel.prizes.size(), 2u) << "a wheel of one prize is no game";
    // A segment's width is cut to whole degrees: eight prizes get exactly 45 each, while seven
    // would get 51 and leave 3 of the 360 degrees uncovered.
    EXPECT_EQ(360 % wheel.prizes.size(), 0u) << "segments of whole degrees all the same width";
}

TEST(WheelContent, badFilesNameTheFieldAtFault) {
    struct Case {
        const char* text;
        const char* field;
        const char* why;
    };
    const Case cases[] = {
        {R"({"baseSpeed": 20, "rounds": 3, "prizes": []})", "prizes", "no prizes: the wheel could never stop"},
        {R"({"baseSpeed": 0.5, "rounds": 3, "prizes": [{"bonusCoins": 1, "multiplier": 1}]})", "baseSpeed",
         "below one degree a frame the speed would never be recomputed"},
        {R"({"baseSpeed": 20, "rounds": -1, "prizes": [{"bonusCoins": 1, "multiplier": 1}]})", "rounds",
         "negative turns"},
        {R"({"baseSpeed": 20, "rounds": 3, "prizes": [{"bonusCoins": -5, "multiplier": 1}]})", "prizes[0].bonusCoins",
         "a prize that takes gems"},
        {R"({"baseSpeed": 20, "rounds": 3, "prizes": [{"bonusCoins": 5, "multiplier": 0}]})", "prizes[0].multiplier",
         "a multiplier that zeroes every later run's gems"},
        {R"({"baseSpeed": 20, "rounds": 3, "prizes": [{"bonusCoins": 5, "multipler": 2}]})", "prizes[0]",
         "a misspelt field"},
        {R"({"baseSpeed": 20, "rounds": 3})", "prizes", "missing list"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        try {
            WheelContent::parse(c.text, "data/wheel.json");
            ADD_FAILURE() << "accepted";
        } catch (const ContentError& error) {
            // The message must hold path, colon and field in that order. A misspelt name is
            // reported against its prize, prizes[0], not under the wrong spelling.
            EXPECT_NE(std::string(error.what()).find(std::string("data/wheel.json: ") + c.field), std::string::npos)
                << error.what();
        }
    }
}

} // namespace
