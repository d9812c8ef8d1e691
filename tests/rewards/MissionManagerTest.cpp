/*
 * Checks the weekly count of rows, the ladder of multipliers it climbs and its way to the profile
 * tab. The fixture feeds MissionManager its date, so a test moves to another day by assigning day
 * and calling again. LastSavedDate identifies the week and MissionRowCount holds its rows:
 * getSaveInfo loads or resets the count, saveRowCount stores it. The ladder tests set weeklyRows
 * directly and call checkMultiplier, and the last test plays a run in the game scene.
 */
#include "rewards/MissionManager.h"

#include "course/ContentReader.h"
#include "menu/MenuFixture.h"
#include "platform/io/Preferences.h"
#include "platform/ui/Text.h"
#include "run/CalendarDate.h"
#include "run/GameManager.h"
#include "social/ProfileManager.h"
#include "support/EngineHarness.h"

#include <gtest/gtest.h>

#include <string>

using namespace updraft;

namespace {

struct Missions : ::testing::Test {
    test::EngineHarness h;
    MissionManager& missions = h.object("MissionManager").addComponent<MissionManager>();
    // Day, month, year: a Wednesday, whose week runs from Sunday the 2nd to Saturday the 8th.
    CalendarDate day{5, 6, 2019};

    void SetUp() override {
        missions.missionLevels = {{50, 1.5f}, {150, 2}, {300, 3}};
        // Reads day anew at each call, so a test changes the date just by assigning to it.
        missions.today = [this] { return day; };
    }
    static Preferences& prefs() { return Preferences::device(); }
};

} // namespace

TEST_F(Missions, weekStartIsTheDayOfItsSundayInThisMonth) {
    struct Case {
        CalendarDate today;
        const char* stored;
        const char* why;
    };
    // The stored day is today's day less the days since Sunday, with today's month and year kept,
    // so it need not be a real date. Tuesday 2 July gives 2 - 2 = 0, and Saturday 4 January gives
    // 4 - 6 = -2.
    const Case cases[] = {
        {{5, 6, 2019}, "2/6/2019", "a Wednesday: the Sunday three days before"},
        {{2, 7, 2019}, "0/7/2019", "a Tuesday whose Sunday was in June: 0 days into July"},
        {{30, 6, 2019}, "30/6/2019", "a Sunday starts its own week"},
        {{1, 7, 2019}, "0/7/2019", "the Monday after: the same Sunday, counted from July"},
        {{6, 7, 2019}, "0/7/2019", "the Saturday that ends that week"},
        {{1, 3, 2020}, "1/3/2020", "a Sunday after a leap day"},
        {{4, 1, 2020}, "-2/1/2020", "a Saturday whose Sunday was in the year before"},
    };
    for (const Case& c : cases) {
        day = c.today;
        missions.checkIfSameWeek();
        EXPECT_EQ(prefs().getString("LastSavedDate"), c.stored) << c.why;
    }
}

TEST_F(Missions, firstCallIsANewWeekAndTheNextInTheSameWeekIsNot) {
    EXPECT_FALSE(missions.checkIfSameWeek());
    day = {8, 6, 2019}; // the Saturday of the same week
    // 5 - 3 and 8 - 6 both give 2/6/2019, so the week is the same; the 9th gives 9/6/2019 and
    // starts a new one.
    EXPECT_TRUE(missions.checkIfSameWeek());
    day = {9, 6, 2019}; // the next Sunday
    EXPECT_FALSE(missions.checkIfSameWeek());
}

TEST_F(Missions, aWeekAcrossTwoMonthsStartsAgainOnTheFirstOfTheNewMonth) {
    day = {30, 6, 2019}; // Sunday
    missions.getSaveInfo();
    for (int i = 0; i < 60; ++i) missions.addRow();
    missions.saveRowCount();
    day = {1, 7, 2019}; // Monday of the same calendar week, but the stored month differs
    missions.getSaveInfo();
    EXPECT_EQ(missions.weeklyRows, 0);
    // The saved count is cleared along with the one in memory, so the old 60 cannot come back on a
    // later load.
    EXPECT_EQ(prefs().getInt("MissionRowCount"), 0);
    missions.addRow();
    missions.saveRowCount();
    // Wednesday the 3rd gives 3 - 3 = 0, the same 0/7/2019 that was stored on the 1st, so the
    // saved row is loaded.
    day = {3, 7, 2019}; // later that week the count carries on
    missions.getSaveInfo();
    EXPECT_EQ(missions.weeklyRows, 1);
}

TEST_F(Missions, theWeeksCountIsKeptWithinTheWeekAndStartsAgainInTheNext) {
    // Stores the current week first; without it the call on the 7th would see a new week and drop
    // the 12 rows.
    missions.getSaveInfo();
    EXPECT_EQ(missions.weeklyRows, 0);
    for (int i = 0; i < 12; ++i) missions.addRow();
    EXPECT_EQ(prefs().getInt("MissionRowCount"), 0) << "rows are kept only when the host saves them";
    missions.saveRowCount();
    day = {7, 6, 2019};
    missions.getSaveInfo();
    EXPECT_EQ(missions.weeklyRows, 12);
    // Monday the 10th belongs to the week of Sunday the 9th, so the saved 12 no longer counts.
    day = {10, 6, 2019};
    missions.getSaveInfo();
    EXPECT_EQ(missions.weeklyRows, 0);
}

TEST_F(Missions, theLadderGivesTheStepReachedAndTheRowsToTheNext) {
    // 160 is past 150 but short of 300, so step 1 is reached and 300 - 160 = 140 rows remain.
    missions.weeklyRows = 160;
    missions.checkMultiplier();
    EXPECT_EQ(missions.missionIndex, 1);
    EXPECT_EQ(missions.getRows(), 140);
    EXPECT_FLOAT_EQ(missions.getMultiplier(), 2);

    struct Case {
        int32_t rows;
        int32_t index;
        int32_t toNext;
        const char* why;
    };
    const Case cases[] = {
        {50, 0, 100, "exactly the first threshold"},
        {149, 0, 1, "one row below the second"},
        {150, 1, 150, "exactly the second"},
        {300, 2, 0, "the last step: nothing left"},
        {420, 2, -120, "past the last step the answer goes negative"},
    };
    // The index is carried over from the case before, so the first case also shows it going down
    // from 1 to 0.
    for (const Case& c : cases) {
        missions.weeklyRows = c.rows;
        missions.checkMultiplier();
        EXPECT_EQ(missions.missionIndex, c.index) << c.why;
        EXPECT_EQ(missions.getRows(), c.toNext) << c.why;
    }
}

TEST_F(Missions, belowTheFirstStepTheIndexStaysWhereItWas) {
    // No threshold is reached with 49 rows, so checkMultiplier leaves the index alone, be it 0 or
    // the 2 set below.
    missions.weeklyRows = 49;
    missions.checkMultiplier();
    EXPECT_EQ(missions.missionIndex, 0);
    missions.missionIndex = 2; // a week whose count was reset under a ladder already climbed
    missions.checkMultiplier();
    EXPECT_EQ(missions.missionIndex, 2);
}

TEST_F(Missions, addRowNotesTheMultiplierOfTheStepReached) {
    EXPECT_FLOAT_EQ(missions.oldMultiplier, -1);
    missions.addRow();
    EXPECT_FLOAT_EQ(missions.oldMultiplier, 1.5f) << "step 0's multiplier, the step the index names";
    // 149 + 1 reaches the threshold of 150 within the same call, so the multiplier noted is that
    // of the new count.
    missions.weeklyRows = 149;
    missions.addRow();
    EXPECT_FLOAT_EQ(missions.oldMultiplier, 2);
}

TEST_F(Missions, aLadderWithoutStepsStopsTheOperationInsteadOfReadingPastIt) {
    missions.missionLevels.clear();
    EXPECT_THROW(missions.checkMultiplier(), std::out_of_range);
}

TEST(MissionLadder, theGamesLadderReadsAndBadLaddersNameTheirField) {
    EXPECT_FALSE(MissionLevelData::load().empty());
    struct Case {
        const char* text;
        const char* field;
    };
    // The ladder needs at least one step, thresholds that rise strictly (50 after 50 is refused)
    // and no unknown keys; a multiplier of 0.5 is refused too.
    const Case cases[] = {
        {R"({"steps": []})", "steps"},
        {R"({"steps": [{"numberOfRows": 50, "multiplier": 2}, {"numberOfRows": 50, "multiplier": 3}]})",
         "steps[1].numberOfRows"},
        {R"({"steps": [{"numberOfRows": 50, "multiplier": 0.5}]})", "steps[0].multiplier"},
        {R"({"steps": [{"numberOfRows": 50, "multiplier": 2, "bonus": 1}]})", "bonus"},
    };
    for (const Case& c : cases) {
        try {
            MissionLevelData::parse(c.text, "missions.json");
            // Reached only when parse returns normally; without it a bad ladder that was accepted
            // would pass unnoticed.
            ADD_FAILURE() << c.text << " was taken";
        } catch (const ContentError& error) {
            EXPECT_NE(std::string(error.what()).find(c.field), std::string::npos) << error.what();
        }
    }
}

// The real game scene: the run's rows feed the week, the game over keeps them, and the profile
// tab shows them with the rows to the next step.
TEST(WeeklyMissionsInTheGame, theRunsRowsReachTheProfile) {
    test::MenuFixture fixture;
    fixture.open();
    GameManager& game = test::MenuFixture::game();
    ASSERT_TRUE(game.missions);
    game.playButton();
    // The press is scheduled for the coming frame, so the steps must follow it. The assertion
    // after them keeps the rows from being added outside a run.
    fixture.h->input().pressAtFrame(fixture.h->frame() + 1, {540, 900});
    fixture.h->step(3);
    ASSERT_TRUE(game.playing);
    for (int i = 0; i < 7; ++i) game.addRow();
    EXPECT_EQ(game.missions->weeklyRows, 7);
    // Nothing here calls saveRowCount, so the stored 7 shows that the game over does the saving.
    game.gameOver();
    EXPECT_EQ(Preferences::device().getInt("MissionRowCount"), 7);

    // The scene is loaded again, so the tab is read in a scene opened after the run; game is not
    // used past this point.
    fixture.h->loadScene("Game3");
    fixture.h->step(2);
    UiManager::Instance->onProfileButtonClick();
    fixture.h->step(2);
    ProfileManager& profile = *UiManager::Instance->profilePanel->transform()
                                   .find("ProfilePanel")
                                   ->gameObject()
                                   .getComponent<ProfileManager>();
    EXPECT_EQ(profile.weekRows->text(), "7");
    // 50 - 7 = 43: below the first step, the target is that step itself.
    EXPECT_EQ(profile.nextStepRows->text(), "43") << "the first step of the game's ladder is 50 rows";
    EXPECT_FALSE(profile.weekStep->activeSelf()) << "no step reached yet, so no multiplier shows";
}
