/*
 * Checks the subscription a push service reports and how it lasts across restarts. The desktop
 * service puts changes on a callback queue, so observers hear nothing until runPending(), while
 * the fake calls them at once and keeps a list of the calls made to it. Sessions built on one
 * folder act as restarts of one device, and another folder acts as a second device.
 */
#include "platform/services/CallbackQueue.h"
#include "platform/services/DesktopPushService.h"
#include "platform/services/FakePushService.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <regex>

using namespace updraft;
using updraft::test::TempDir;

namespace {

// The queue is declared before the service because the service is constructed with it, and so it
// also outlives it. The observer captures this, so a session must stay where it was built.
struct PushSession {
    CallbackQueue queue;
    DesktopPushService push;
    std::vector<PushSubscriptionChange> changes;
    explicit PushSession(const TempDir& dir) : push(dir.path(), queue) {
        // Added before start(), so the change that start() brings about is reported to it.
        push.addSubscriptionObserver([this](const PushSubscriptionChange& c) { changes.push_back(c); });
        push.start("11111111-2222-3333-4444-555555555555", {});
    }
};

TEST(DesktopPush, subscriptionIdIsMadeOnceAndSurvivesARestart) {
    TempDir dir;
    std::string id;
    {
        PushSession first(dir);
        // start() has already run in the constructor; its change is waiting in the queue.
        EXPECT_TRUE(first.changes.empty()) << "observers hear of changes at the next frame";
        first.push.registerForPushNotifications();
        first.queue.runPending();
        // The first change is the new id from start(), still unsubscribed, and the second is the
        // registration turning subscribed on.
        ASSERT_EQ(first.changes.size(), 2u);
        EXPECT_FALSE(first.changes[0].from.userId);
        ASSERT_TRUE(first.changes[0].to.userId);
        id = *first.changes[0].to.userId;
        // The form of a random, version 4 UUID: the third group starts with 4 and the fourth with
        // 8, 9, a or b.
        EXPECT_TRUE(
            std::regex_match(id, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")));
        EXPECT_FALSE(first.changes[0].to.subscribed);
        EXPECT_TRUE(first.changes[1].to.subscribed) << "registering subscribes";
        auto state = first.push.permissionSubscriptionState();
        EXPECT_TRUE(state.permissionGranted);
        EXPECT_EQ(state.subscription, (PushSubscriptionState{id, true}));
    }
    PushSession second(dir);
    second.push.registerForPushNotifications();
    second.queue.runPending();
    EXPECT_TRUE(second.changes.empty()) << "the same subscription: nothing changed";
    EXPECT_EQ(second.push.permissionSubscriptionState().subscription, (PushSubscriptionState{id, true}));

    TempDir otherDevice;
    PushSession other(otherDevice);
    // start() alone gives this session an id, without registering.
    EXPECT_NE(other.push.permissionSubscriptionState().subscription.userId, id);
}

TEST(DesktopPush, notStartedReportsNoIdAndStartsOnce) {
    TempDir dir;
    CallbackQueue queue;
    DesktopPushService push(dir.path(), queue);
    EXPECT_FALSE(push.permissionSubscriptionState().subscription.userId);
    updraft::test::LogCapture log;
    // A start without an app id is logged and leaves the service unstarted, so the later start
    // with one still takes effect.
    push.start("", {});
    EXPECT_TRUE(log.contains("no app id"));
    EXPECT_FALSE(push.permissionSubscriptionState().subscription.userId);
    push.start("app", {});
    auto id = push.permissionSubscriptionState().subscription.userId;
    // A repeated start must keep the id that the first one gave.
    push.start("app", {});
    EXPECT_EQ(push.permissionSubscriptionState().subscription.userId, id);
}

TEST(FakePush, recordsCallsAndPlaysChangesToObservers) {
    FakePushService fake;
    std::vector<PushSubscriptionChange> changes;
    fake.addSubscriptionObserver([&](const PushSubscriptionChange& c) { changes.push_back(c); });
    bool opened = false;
    fake.start("app-id", [&](const PushNotificationOpened&) { opened = true; });
    fake.setInFocusDisplay(PushInFocusDisplay::Notification);
    fake.changeSubscription({std::string(""), true});
    // No queue is run here: the fake has already told its observers when changeSubscription()
    // returns.
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].to.userId, std::optional<std::string>(""));
    EXPECT_EQ(fake.permissionSubscriptionState().subscription.userId, std::optional<std::string>(""));
    // Runs the handler that was given to start().
    EXPECT_TRUE(fake.openNotification({"t", "b"}));
    EXPECT_TRUE(opened);
    // changeSubscription() and openNotification() play the system's side and add no entry. The
    // display mode is listed by its number, 2 for Notification.
    EXPECT_EQ(fake.calls, (std::vector<std::string>{"addSubscriptionObserver", "start app-id", "setInFocusDisplay 2",
                                                    "permissionSubscriptionState"}));
}

} // namespace
