/*
 * Exercises the daily check that runs as the game scene starts: it compares the reward date in the
 * stored profile with today's and either opens the wheel or shows the banner. The tests save a
 * profile first, load the scene, let two frames pass and then read the wheel, the balloon, the
 * time scale and the banner flag together. Loading a scene runs its registered builder, which also
 * renews the shared wheel pointer, so that pointer is meaningful only after a load.
 */
#include "menu/InitGameCanvas.h"

#include "MenuFixture.h"

#include "boot/PersistentObjects.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/ui/Text.h"
#include "player/DataManager.h"
#include "run/Balloon.h"
#include "run/CalendarDate.h"
#include "scenes/Game3.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

using namespace updraft;

namespace {

constexpr const char* sceneWithWheel = "Game3WithWheel";
GameObject* wheel = nullptr;

// "Game3" with a stand-in for the daily wheel's panel in its place.
struct DailyCheck : ::testing::Test, test::MenuFixture {
    void SetUp() override {
        SceneManager::registerScene(sceneWithWheel, [](Scene& scene) {
            buildGame3(scene);
            // A stand-in whose state the tests read; the real wheel stays closed.
            wheel = &GameObject::create("WheelStandIn");
            wheel->setActive(false);
            UiManager::Instance->wheelOfFortune = wheel;
        });
    }
    // Everything the daily check reads must be stored before loadScene. The engine and the
    // persistent objects come earlier still, since the profile is saved through them.
    void openWithStoredDate(const std::string& date, bool revived = false) {
        registerGameContent();
        h = std::make_unique<test::EngineHarness>();
        PersistentObjects::ensure();
        // The profile is read, changed and written back whole, so the fields not set here keep
        // their values.
        PlayerData data = DataManager::Deserialize();
        data.dailyRewardDate = date;
        data.currency = 340;
        DataManager::Serialize(data);
        VeloraGame::revive = revived;
        if (revived) Preferences::device().setInt("restart", 1);
        h->loadScene(sceneWithWheel);
        h->step(2);
    }
    // The flag is static and outlives the harness; left set, it would make the next test in this
    // process start as a revived run.
    void TearDown() override { VeloraGame::revive = false; }
    static std::string yesterday() {
        // Takes one from the year and keeps day and month, so 15 March 2025 gives 15 March 2024.
        // The check only needs a date that differs from today's.
        CalendarDate today = CalendarDate::today();
        return CalendarDate{today.day, today.month, today.year - 1}.text();
    }
};

TEST_F(DailyCheck, theFirstVisitOfADayOpensTheWheelWithTheBalloonHidden) {
    openWithStoredDate(yesterday());
    EXPECT_TRUE(wheel->activeSelf());
    EXPECT_FALSE(game().balloon->gameObject().activeSelf());
    EXPECT_EQ(Time::timeScale(), 1) << "the wheel turns in game time";
    EXPECT_FALSE(game().drawerShown);
    EXPECT_TRUE(game().GUICanvas->activeSelf());
    EXPECT_EQ(menu().coinsText->text(), std::string(UiManager::coinPrefix) + "340");
    EXPECT_EQ(DataManager::Deserialize().dailyRewardDate, CalendarDate::today().text());

    game().showBalloon(); // the wheel's closing control
    EXPECT_EQ(Time::timeScale(), 0);
    EXPECT_TRUE(game().balloon->gameObject().activeSelf());
}

TEST_F(DailyCheck, theSecondVisitOfTheDayShowsTheBannerInstead) {
    openWithStoredDate(yesterday());
    wheel->setActive(false);
    h->loadScene(sceneWithWheel);
    h->step(2);
    EXPECT_FALSE(wheel->activeSelf());
    EXPECT_TRUE(game().drawerShown);
    EXPECT_TRUE(game().balloon->gameObject().activeSelf());
    EXPECT_EQ(Time::timeScale(), 0);
}

TEST_F(DailyCheck, aRevivedRunShowsNeitherAndLeavesTheDateAlone) {
    openWithStoredDate(yesterday(), /*revived*/ true);
    EXPECT_TRUE(game().playing) << "the run goes on at once";
    EXPECT_FALSE(game().initCanvas->execute);
    EXPECT_FALSE(game().GUICanvas->activeSelf());
    EXPECT_FALSE(wheel->activeSelf());
    EXPECT_FALSE(game().drawerShown);
    EXPECT_EQ(DataManager::Deserialize().dailyRewardDate, yesterday()) << "no daily check";
}

TEST_F(DailyCheck, withoutAWheelInTheSceneTheBalloonStays) {
    registerGameContent();
    SceneManager::registerScene("Game3WithoutWheel", [](Scene& scene) {
        buildGame3(scene);
        // The panel is switched off before its pointer is cleared, as afterwards it could no
        // longer be reached from here.
        UiManager::Instance->wheelOfFortune->setActive(false);
        UiManager::Instance->wheelOfFortune = nullptr;
    });
    h = std::make_unique<test::EngineHarness>();
    // The capture must exist before the load, because the message is written while the scene
    // starts.
    test::LogCapture log;
    h->loadScene("Game3WithoutWheel");
    h->step(2);
    EXPECT_TRUE(log.contains("daily check: no wheel in this scene"));
    EXPECT_TRUE(game().balloon->gameObject().activeSelf());
    EXPECT_EQ(Time::timeScale(), 0);
    EXPECT_TRUE(game().drawerShown);
}

TEST_F(DailyCheck, theDailyPrizeRefreshesTheBalanceLabel) {
    openWithStoredDate(CalendarDate::today().text());
    // The stored 340 plus 50 gives 390 in both the profile and the label; the second argument ends
    // up in the multiplier preference.
    game().getDailyReward(50, 2);
    EXPECT_EQ(DataManager::Deserialize().currency, 390);
    EXPECT_EQ(menu().coinsText->text(), std::string(UiManager::coinPrefix) + "390");
    EXPECT_FLOAT_EQ(Preferences::device().getFloat("multiplier"), 2);
}

} // namespace
