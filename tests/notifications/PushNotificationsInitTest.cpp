/*
 * Follows a device's push id from the fake push service to the profile stored on the account
 * server. The service must not start before the ready notification is posted, so the tests decide
 * when that happens. After each change they let the pending requests settle and then read the id
 * back from the server.
 */
#include "notifications/PushNotificationsInit.h"

#include "boot/AccountServer.h"
#include "boot/NotificationCenter.h"
#include "platform/services/FakePushService.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

using namespace updraft;

namespace {

// The boot objects against a real server, signed in with an account of their own.
struct PushStart : ::testing::Test {
    // Declared first because the members below use the services and the backend it sets up.
    test::AccountServer world;
    FakePushService& push = Services::current().as<FakePushService>();
    std::string token = world.backend.login();

    PushStart() {
        // The token is stored before the first step, so the boot objects find a signed-in account
        // when they start.
        world.prefs().setString(SocialAuth::tokenKey, token);
        world.harness.step();
    }
    void gameReady() { NotificationCenter::instance().PostNotification("Game.Ready", VeloraGame::Instance); }
    std::string storedPushId() { return world.profileOf(token)["onesignal_id"]; }
    void storeOnServer(const std::string& id) {
        world.backend.post("/api/v1/user/onesignal", {{"onesignalid", id}, {"time", world.now()}}, token);
    }
};

TEST_F(PushStart, waitsForTheGameAndStartsOnceForTwoReadyPosts) {
    EXPECT_EQ(push.callsStartingWith("start"), 0u) << "nothing before the game is ready";
    gameReady();
    // The repeated post must neither start the service again nor add a second observer, which
    // would send each change twice.
    gameReady();
    world.settle();
    EXPECT_EQ(push.callsStartingWith("start"), 1u);
    EXPECT_EQ(push.observerCount(), 1u);
    EXPECT_EQ(push.callsStartingWith("registerForPushNotifications"), 1u);
    EXPECT_EQ(storedPushId(), "fake-push-id");
}

TEST_F(PushStart, anEmptyIdAtStartUpIsNotSentButAChangeToOneClearsTheStoredId) {
    // An id is planted on the server because an empty profile could not show the difference
    // between nothing sent and an empty id sent.
    storeOnServer("old-device-id");
    push.reported.subscription = {std::string(), false};
    gameReady();
    world.settle();
    EXPECT_EQ(storedPushId(), "old-device-id") << "a start-up without an id leaves the stored one";

    push.changeSubscription({std::string("new-device-id"), true});
    world.settle();
    EXPECT_EQ(storedPushId(), "new-device-id");

    // The same empty id now arrives as a change through the observer, and on that path it is sent.
    push.changeSubscription({std::string(), false});
    world.settle();
    EXPECT_EQ(storedPushId(), "") << "the subscription ended: the stale id is cleared";
}

TEST_F(PushStart, aFailedSendIsOnlyLogged) {
    // Replaces the valid token, so the server refuses the request while everything before it works
    // as usual.
    world.prefs().setString(SocialAuth::tokenKey, "not-a-token");
    test::LogCapture log;
    gameReady();
    world.settle();
    EXPECT_TRUE(log.contains("push id could not be sent to the backend"));
    // The start counts as done even though the send failed.
    EXPECT_TRUE(PushNotificationsInit::Instance->hasStarted());
}

} // namespace
