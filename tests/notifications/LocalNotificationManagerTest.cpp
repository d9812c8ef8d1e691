/*
 * Checks the reminders scheduled when the game scene starts and the validation of the texts they
 * use. The first test loads the scene twice on one engine and examines what the fake notification
 * service then holds; the second damages a copy of the real text file in memory.
 */
#include "notifications/LocalNotificationManager.h"

#include "boot/VeloraGame.h"
#include "course/ContentReader.h"
#include "platform/services/FakeLocalNotifications.h"
#include "platform/services/Services.h"
#include "scenes/Scenes.h"
#include "support/EngineHarness.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>

using namespace updraft;
using updraft::test::EngineHarness;

namespace {

using namespace std::chrono;

TEST(LocalReminders, everyStartOfTheGameSceneReplacesTheLadderOfSix) {
    registerGameContent();
    VeloraGame::revive = false;
    // The constructor already loads the scene once, so the later loadScene is the second start and
    // would leave twelve entries if the old ones were not cancelled.
    EngineHarness h("Game3");
    auto& kit = Services::current().as<FakeLocalNotifications>();
    h.step();
    h.loadScene("Game3");
    h.step();
    ASSERT_EQ(kit.scheduled.size(), 6u) << "six reminders, not twelve";

    const int days[] = {1, 4, 7, 14, 30, 60};
    // Taken after scheduling, so the remaining time is slightly short of whole days; the 60
    // seconds of tolerance absorb that. For the second reminder 4 days are 345600 seconds.
    auto now = system_clock::now();
    for (size_t i = 0; i < 6; ++i) {
        const LocalNotification& r = kit.scheduled[i];
        auto until = duration_cast<seconds>(r.fireDate - now).count();
        EXPECT_NEAR(static_cast<double>(until), days[i] * 86400.0, 60.0) << "reminder " << i;
        EXPECT_FALSE(r.title.empty());
        EXPECT_FALSE(r.body.empty());
        EXPECT_FALSE(r.repeats);
        EXPECT_EQ(r.soundName, "notification.mp3");
        EXPECT_TRUE(r.hasAction);
        EXPECT_EQ(r.actionLabel, "ok");
        EXPECT_EQ(r.largeIcon, "NativePlugins.png");
    }
}

TEST(LocalReminders, aReminderWithoutTextIsRefusedWithItsPlace) {
    // Starting from the real file leaves exactly one thing wrong, so the error must name that
    // entry by its path.
    nlohmann::json file = nlohmann::json::parse(ContentNode::readAsset(LocalNotificationManager::contentFile));
    file["day14"]["body"] = "";
    try {
        LocalNotificationManager::readTexts(ContentNode(file, "reminders.json"));
        FAIL() << "an empty body was taken";
    } catch (const ContentError& error) {
        EXPECT_NE(std::string(error.what()).find("day14.body"), std::string::npos) << error.what();
    }
}

} // namespace
