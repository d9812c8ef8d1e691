/*
 * Runs the analytics adapter against fake event, attribution and reachability services and checks
 * what it sends under each start condition. A test sets the fakes and Settings first, then calls
 * boot(), then steps frames, because the adapter's start depends on what it finds in the first
 * frame. The fakes record the calls they get, and the tests compare those records whole, so a
 * duplicate or a wrong order fails as well. They also outlive the adapter, which is how one test
 * can play two launches on the same device.
 */
#include "analytics/AnalyticsManager.h"

#include "boot/PersistentObjects.h"
#include "platform/core/AppVersion.h"
#include "platform/core/Settings.h"
#include "platform/io/Preferences.h"
#include "platform/services/FakeAttribution.h"
#include "platform/services/FakeEventAnalytics.h"
#include "platform/services/FakeNetworkReachability.h"
#include "platform/services/Services.h"
#include "support/EngineHarness.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace updraft;
using updraft::test::EngineHarness;
using Event = FakeEventAnalytics::Event;

namespace {

// The adapter made at boot over the fake services; nothing starts until the first frame.
struct Analytics : ::testing::Test {
    EngineHarness h;
    FakeEventAnalytics& events = Services::current().as<FakeEventAnalytics>();
    FakeAttribution& attribution = Services::current().as<FakeAttribution>();
    FakeNetworkReachability& network = Services::current().as<FakeNetworkReachability>();

    // Call it after the fakes and settings are in place and before the first step. ensure() has to
    // come first, as it makes the adapter that instance() hands back.
    AnalyticsManager& boot() {
        PersistentObjects::ensure();
        return AnalyticsManager::instance();
    }
    // A later start of the app on this device: a fresh adapter, the same preferences.
    AnalyticsManager& relaunch() {
        // A frame runs between destroy() and create(), which keeps the old adapter and the new one
        // apart. The fake's records are cleared after that frame, so nothing the old adapter did
        // in it can count towards the new launch.
        destroy(AnalyticsManager::instance().gameObject());
        h.step();
        attribution.started.reset();
        attribution.tracked.clear();
        return AnalyticsManager::create();
    }
};

TEST_F(Analytics, anOnlineStartLogsTheLaunchWithTheVersion) {
    AnalyticsManager& analytics = boot();
    h.step();
    EXPECT_TRUE(analytics.isEventAnalyticsReady());
    EXPECT_EQ(events.eventsNamed("app_launch"), (std::vector<Event>{{"app_launch", "app_version", appVersion()}}));
    // An assertion that stops the test, since the next two lines dereference the optional.
    ASSERT_TRUE(attribution.started);
    EXPECT_EQ(attribution.started->logLevel, AttributionConfig::LogLevel::Suppressed);
    EXPECT_TRUE(attribution.started->allowSuppressLog);
}

TEST_F(Analytics, installIsSentOnceAcrossTwoLaunchesAndLaunchEachTime) {
    AnalyticsManager& first = boot();
    h.step(3);
    EXPECT_EQ(attribution.tracked, (std::vector<std::string>{first.installToken, first.launchToken}));
    // This flag is what carries over to the second launch: relaunch() leaves the preferences
    // alone, so the new adapter finds 1 there and skips the install token.
    EXPECT_EQ(Preferences::device().getInt(AnalyticsManager::installedFlagKey), 1);

    AnalyticsManager& second = relaunch();
    h.step(3);
    EXPECT_EQ(attribution.tracked, std::vector<std::string>{second.launchToken}) << "no second install";
}

// Attribution needs two conditions at once, and the test supplies them one after the other:
// disabled and online, enabled and offline, then both. The start itself is online.
TEST_F(Analytics, attributionWaitsForTheFirstFrameItIsEnabledWhileOnline) {
    attribution.enabled = false;
    boot();
    h.step(3);
    EXPECT_TRUE(attribution.tracked.empty()) << "not enabled yet";
    attribution.enabled = true;
    network.current = Reachability::None;
    h.step(3);
    EXPECT_TRUE(attribution.tracked.empty()) << "offline";
    network.current = Reachability::CarrierData;
    h.step(3);
    // Three frames pass with both conditions met, yet the count stays at two, so the tokens are
    // not tracked again on each frame.
    EXPECT_EQ(attribution.tracked.size(), 2u) << "install and launch, once";
}

TEST_F(Analytics, anOfflineStartSendsNothingAllThroughTheRun) {
    network.current = Reachability::None;
    AnalyticsManager& analytics = boot();
    h.step();
    // The network returns after the first frame, when the start has already been given up. The
    // test above differs in that it starts online and loses the network later.
    network.current = Reachability::LocalNetwork;
    h.step(3);
    analytics.sendEventAnalytics(CustomAnalyticsEvent::tutorial_start);
    analytics.tutorialCompleted();
    EXPECT_EQ(events.dependencyChecks(), 0) << "neither service is tried again";
    EXPECT_FALSE(attribution.started);
    EXPECT_TRUE(events.events().empty());
}

TEST_F(Analytics, switchedOffNothingStartsAndNothingIsSent) {
    // Set before boot() so that the adapter's very first frame already finds analytics off.
    Settings::instance().set("analytics", "0");
    AnalyticsManager& analytics = boot();
    h.step(3);
    analytics.sendEventAnalytics(CustomAnalyticsEvent::tutorial_start);
    // No frame is stepped after switching back on, so the checks below still describe the run that
    // was switched off.
    Settings::instance().set("analytics", "1");
    EXPECT_EQ(events.dependencyChecks(), 0);
    EXPECT_FALSE(attribution.started);
    EXPECT_TRUE(events.events().empty());
    EXPECT_TRUE(attribution.tracked.empty());
}

TEST_F(Analytics, anEventWithParametersIsLoggedOncePerParameterInOrder) {
    AnalyticsManager& analytics = boot();
    h.step();
    analytics.sendEventAnalytics(CustomAnalyticsEvent::ad_on_screen,
                                 {{CustomAnalyticsParameter::ad_type, "Interstitial"},
                                  {CustomAnalyticsParameter::ad_placement, "video-interstitial"}});
    // An empty list differs from no list at all: one event per parameter makes zero events here,
    // while an event sent without the argument is logged once, as tutorial_complete is further
    // down.
    analytics.sendEventAnalytics(CustomAnalyticsEvent::end_level, {});
    analytics.moreGamesClicked("Game3");
    EXPECT_EQ(events.eventsNamed("ad_on_screen"),
              (std::vector<Event>{{"ad_on_screen", "ad_type", "Interstitial"},
                                  {"ad_on_screen", "ad_placement", "video-interstitial"}}));
    EXPECT_TRUE(events.eventsNamed("end_level").empty()) << "an empty list logs nothing";
    EXPECT_EQ(events.eventsNamed("more_games_open"),
              (std::vector<Event>{{"more_games_open", "navigation_source", "Game3"}}));
}

TEST_F(Analytics, unavailableDependenciesAreLoggedAndNothingIsEverSent) {
    events.dependencyReply = FakeReply::Fail;
    // Capturing starts before boot(), so a failure logged during the start is caught too.
    test::LogCapture log;
    AnalyticsManager& analytics = boot();
    h.step();
    analytics.sendEventAnalytics(CustomAnalyticsEvent::tutorial_start);
    EXPECT_TRUE(log.contains(events.failureStatus));
    EXPECT_TRUE(events.events().empty());
}

TEST_F(Analytics, eventsBeforeTheReadinessAnswerAreDropped) {
    // Wait holds the dependency answer back, so the adapter has started but is not ready until the
    // test answers by hand.
    events.dependencyReply = FakeReply::Wait;
    AnalyticsManager& analytics = boot();
    h.step();
    analytics.sendEventAnalytics(CustomAnalyticsEvent::tutorial_start);
    ASSERT_TRUE(events.answerDependencyCheck({true, "available"}));
    analytics.sendEventAnalytics(CustomAnalyticsEvent::tutorial_complete);
    std::vector<std::string> names;
    for (const Event& e : events.events()) names.push_back(e.name);
    // app_launch comes first although tutorial_start was sent before it: the launch is logged once
    // the answer arrives, and the earlier event is not queued for later.
    EXPECT_EQ(names, (std::vector<std::string>{"app_launch", "tutorial_complete"}));
}

TEST_F(Analytics, theTutorialsEndReachesBothServices) {
    AnalyticsManager& analytics = boot();
    h.step(2);
    // Drops the install and launch tokens tracked during the two frames, leaving just what
    // tutorialCompleted() adds.
    attribution.tracked.clear();
    analytics.tutorialCompleted();
    EXPECT_EQ(attribution.tracked, std::vector<std::string>{analytics.tutorialCompletedToken});
    EXPECT_EQ(events.eventsNamed("tutorial_complete").size(), 1u);
}

} // namespace
