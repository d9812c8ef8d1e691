/*
 * Checks how the end of a run is recorded and reported, first with a recorder driven by hand and
 * then in the real game scene. Press times and the death are collected on the recorder while it is
 * on, and sendAnalytics() turns them into one engine record and, if asked to mirror, five
 * end_level events through the persistent adapter. The scene tests only give input and read the
 * fakes, so they cover the calls the game makes by itself.
 */
#include "analytics/MyAnalyticsManager.h"

#include "analytics/AnalyticsManager.h"
#include "boot/PersistentObjects.h"
#include "boot/VeloraGame.h"
#include "platform/core/Random.h"
#include "platform/core/Settings.h"
#include "platform/services/FakeEngineAnalytics.h"
#include "platform/services/FakeEventAnalytics.h"
#include "platform/services/Services.h"
#include "run/Balloon.h"
#include "run/GameManager.h"
#include "scenes/Scenes.h"
#include "support/DailyWheel.h"
#include "support/EngineHarness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace updraft;
using updraft::test::EngineHarness;
using Event = FakeEventAnalytics::Event;

namespace {

// Three of the five entries are true, which is the "3" reported as the pattern below.
Patterns threeOfFive() {
    Patterns p;
    p.exist = {true, false, true, true, false};
    return p;
}

// A recorder on its own, with the persistent analytics adapter ready.
struct Recorder : ::testing::Test {
    EngineHarness h;
    // The comma expression runs ensure() while the members are being initialised, after the
    // harness exists and before the recorder is made.
    bool booted = (PersistentObjects::ensure(), true);
    MyAnalyticsManager& recorder = h.object("MyAnalyticsManager").addComponent<MyAnalyticsManager>();
    FakeEventAnalytics& events = Services::current().as<FakeEventAnalytics>();
    FakeEngineAnalytics& engineEvents = Services::current().as<FakeEngineAnalytics>();

    // One frame lets the adapter start and become ready; events sent before that would be dropped.
    Recorder() { h.step(); }
};

TEST_F(Recorder, aDeathOnAnObstacleIsReportedAsFiveEndLevelEventsInOrder) {
    recorder.on = true;
    // The longest press is kept, not the last or the sum: 0.5, 1.25 and 0.75 give 1.25.
    recorder.setPressTime(0.5f);
    recorder.setPressTime(1.25f);
    recorder.setPressTime(0.75f);
    recorder.setDeath("Plane", threeOfFive(), 153.0f, 12.5f);
    recorder.sendAnalytics(true);

    EXPECT_EQ(events.eventsNamed("end_level"), (std::vector<Event>{{"end_level", "press_time", "1.25"},
                                                                   {"end_level", "pattern", "3"},
                                                                   {"end_level", "obstacle", "Plane"},
                                                                   {"end_level", "score", "153"},
                                                                   {"end_level", "game_time", "12.5"}}));
    ASSERT_EQ(engineEvents.events.size(), 1u);
    EXPECT_EQ(engineEvents.events[0].name, "gameOver");
    // The engine gets all five values in a single record, with keys spelled differently from the
    // event parameters: pressTime against press_time, GameTime against game_time.
    EXPECT_EQ(
        engineEvents.events[0].values,
        (EngineAnalytics::Values{
            {"pressTime", "1.25"}, {"pattern", "3"}, {"obstacle", "Plane"}, {"score", "153"}, {"GameTime", "12.5"}}));
}

// The recorder's on flag is left as it starts, so even the press time stays at zero and cannot
// leak into a later report.
TEST_F(Recorder, beforeTheFirstPlanSwitchNothingIsRecordedOrReported) {
    recorder.setPressTime(2.0f);
    recorder.setDeath("Plane", threeOfFive(), 40.0f, 3.0f);
    recorder.sendAnalytics(true);
    EXPECT_EQ(recorder.maxTimePressed, 0.0f);
    EXPECT_TRUE(events.eventsNamed("end_level").empty());
    EXPECT_TRUE(engineEvents.events.empty());
}

TEST_F(Recorder, withoutMirroringOnlyTheEngineHearsOfIt) {
    recorder.on = true;
    recorder.setDeath("Satellite", threeOfFive(), 10.0f, 1.0f);
    recorder.sendAnalytics(false);
    EXPECT_EQ(engineEvents.events.size(), 1u);
    EXPECT_TRUE(events.eventsNamed("end_level").empty());
}

TEST_F(Recorder, switchedOffAGameOverRecordsNothing) {
    // The adapter became ready in the constructor with the setting untouched, so this shows that
    // switching off also works after the start.
    Settings::instance().set("analytics", "0");
    recorder.on = true;
    recorder.setDeath("Plane", threeOfFive(), 10.0f, 1.0f);
    recorder.sendAnalytics(true);
    EXPECT_TRUE(engineEvents.events.empty());
    EXPECT_TRUE(events.eventsNamed("end_level").empty());
}

// The real game scene: the balloon's presses, the plan switch, the obstacle and the game over
// feed the recorder on their own.
struct InTheGame : ::testing::Test {
    // Declared above the harness because the game content, the revive flag and the random seed
    // must be set before it opens the scene. The fixed seed gives each run the same random
    // sequence.
    bool registered = (registerGameContent(), VeloraGame::revive = false, Random::seed(7), true);
    EngineHarness h{"Game3"};
    FakeEventAnalytics& events = Services::current().as<FakeEventAnalytics>();

    // Static, so the lambdas passed to stepUntil() can call it without capturing anything.
    static GameManager& game() { return *GameManager::Instance; }
    void startRun() {
        h.step(2);
        test::closeDailyWheel();
        game().playButton();
    }
    // Names without values, since the values depend on how the run went.
    std::vector<std::string> endLevelParameters() const {
        std::vector<std::string> names;
        for (const Event& e : events.eventsNamed("end_level")) names.push_back(e.parameterName);
        return names;
    }
};

TEST_F(InTheGame, aRunThatClimbsIntoAnObstacleReportsHowItEnded) {
    startRun();
    // Short presses, then one held until the balloon meets an obstacle.
    for (int press = 0; press < 3; ++press) {
        // The press starts on the next frame and is released at the 30th; stepping 32 frames gets
        // past the release before the next press is planned.
        h.input().pressAtFrame(h.frame() + 1, {270, 200});
        h.input().releaseAtFrame(h.frame() + 30);
        h.step(32);
    }
    h.input().pressAtFrame(h.frame() + 1, {270, 200});
    // This last press is never released. The limit is 7200 frames, so a balloon that meets nothing
    // fails the test instead of hanging it.
    ASSERT_TRUE(h.stepUntil([] { return game().balloon->dead; }, 60 * 120));
    MyAnalyticsManager& recorder = *MyAnalyticsManager::Instance;
    ASSERT_TRUE(recorder.on) << "the run passed a plan switch before it ended";
    ASSERT_TRUE(recorder.pattern) << "it ended on an obstacle";
    EXPECT_FALSE(recorder.obstacle.empty());
    EXPECT_GT(recorder.score, 0);
    EXPECT_EQ(endLevelParameters(),
              (std::vector<std::string>{"press_time", "pattern", "obstacle", "score", "game_time"}));
    // Index 2 is the obstacle, by the order checked just above.
    EXPECT_EQ(events.eventsNamed("end_level")[2].value, recorder.obstacle);
    // The engine's record also says in which level the run ended, for the backend's report.
    const auto& engineEvents = Services::current().as<FakeEngineAnalytics>().events;
    ASSERT_EQ(engineEvents.size(), 1u);
    // The level comes last, after the values a recorder on its own reports.
    EXPECT_EQ(engineEvents[0].values.back(),
              (std::pair<std::string, std::string>{"level", std::to_string(game().currentLevel)}));
}

TEST_F(InTheGame, aRunThatSinksIntoTheDeathZoneSendsNoReport) {
    startRun();
    h.input().pressAtFrame(h.frame() + 1, {270, 200});
    h.input().releaseAtFrame(h.frame() + 20);
    ASSERT_TRUE(h.stepUntil([] { return game().balloon->dead; }, 60 * 60));
    // Another 60 frames after the death leave time for a report that would come late.
    h.step(60);
    EXPECT_TRUE(events.eventsNamed("end_level").empty());
}

} // namespace
