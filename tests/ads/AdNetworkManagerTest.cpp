/*
 * Checks how AdNetworkManager loads, shows and pays for ads, using a fake ad service. A typical
 * test steps frames until the configuration and the first ads have arrived, makes the fake finish
 * or close a video, and steps again so that the answer reaches the adapter. It then looks at the
 * calls the fake recorded, the audio volume, the reward action or the analytics events.
 * AdapterReports extends the Adapter fixture with the fake event analytics.
 */
#include "ads/AdNetworkManager.h"

#include "boot/PersistentObjects.h"
#include "platform/audio/AudioListener.h"
#include "platform/services/FakeAdService.h"
#include "platform/services/FakeEventAnalytics.h"
#include "platform/services/Services.h"
#include "run/SoundManager.h"
#include "support/EngineHarness.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace updraft;
using updraft::test::EngineHarness;
using Event = FakeEventAnalytics::Event;

namespace {

constexpr const char* interstitial = "video-interstitial";
constexpr const char* rewarded = "rewarded-video";

// The adapter made at boot over the fake ad service, whose loads answer at once.
struct Adapter : ::testing::Test {
    // Members are initialised in the order they are declared, and that order matters: the harness
    // first, then the lookup of the service, then the boot that makes the adapter, and last the
    // call to instance(), which throws before the boot.
    EngineHarness h;
    FakeAdService& service = Services::current().as<FakeAdService>();
    // The comma expression exists to run the boot between the two neighbouring initialisers; its
    // value is just true.
    bool booted = (PersistentObjects::ensure(), true);
    AdNetworkManager& ads = AdNetworkManager::instance();

    // The listener's volume is static and outlasts a test, so it is set to 1 on both sides;
    // otherwise a test that ends silent would pass its silence on to the next.
    Adapter() { AudioListener::setVolume(1); }
    ~Adapter() override { AudioListener::setVolume(1); }
    // The service's answers reach the adapter at the start of the next frame.
    void deliver() { h.step(); }
    // Finishing earns the reward and closing ends the video. Both happen before the single step,
    // so the adapter gets both answers in the same frame.
    void watchRewardedVideoToItsEnd() {
        service.finishRewardedVideo();
        service.close();
        deliver();
    }
};

// A plain TEST, because the Adapter fixture boots in its own initialisers and the throw before the
// boot could not be seen there.
TEST(AdNetworkManagerMade, atBootNeverOnFirstUse) {
    EngineHarness h;
    EXPECT_THROW(AdNetworkManager::instance(), std::logic_error);
    PersistentObjects::ensure();
    AdNetworkManager& ads = AdNetworkManager::instance();
    h.loadScene("TestScene");
    EXPECT_EQ(&AdNetworkManager::instance(), &ads) << "one adapter across scene loads";
}

TEST_F(Adapter, theLoadedConfigurationLoadsOneAdOfEachKind) {
    EXPECT_FALSE(ads.isReady);
    deliver(); // start initialises the service
    deliver(); // the configuration arrives
    EXPECT_TRUE(ads.isReady);
    EXPECT_EQ(service.argumentsOf("initialise").size(), 1u);
    EXPECT_EQ(service.argumentsOf("loadInterstitial"), std::vector<std::string>{interstitial});
    EXPECT_EQ(service.argumentsOf("loadRewardedVideo"), std::vector<std::string>{rewarded});
}

TEST_F(Adapter, aFailedConfigurationIsTriedAgainOncePerFailure) {
    service.configurationReply = FakeReply::Fail;
    h.step(4);
    EXPECT_FALSE(ads.isReady);
    size_t attempts = service.argumentsOf("initialise").size();
    // At least three attempts within four frames show that a failure leads to a new attempt
    // without a long wait.
    EXPECT_GE(attempts, 3u);
    service.configurationReply = FakeReply::Answer;
    h.step(3);
    EXPECT_TRUE(ads.isReady);
    // Leaves room for the one attempt that succeeds. With 3 attempts counted during the failures,
    // 4 in all pass and a fifth fails the test.
    EXPECT_LE(service.argumentsOf("initialise").size(), attempts + 1) << "no attempt once it has loaded";
}

TEST_F(Adapter, beforeItsConfigurationNoVideoIsShown) {
    // The video itself is marked ready and no frame has been stepped, so the missing configuration
    // is what makes the adapter refuse.
    service.setReady(AdFormat::RewardedVideo, rewarded, true);
    EXPECT_FALSE(ads.showRewardedVideo(rewarded));
    ads.showVideo(interstitial);
    EXPECT_TRUE(service.argumentsOf("showRewardedVideo").empty());
    EXPECT_TRUE(service.argumentsOf("showInterstitial").empty());
}

TEST_F(Adapter, anInterstitialSilencesTheGameAndLoadsTheNext) {
    // Two frames bring the configuration, as the first fixture test shows, and the third delivers
    // the loaded ads.
    h.step(3);
    ASSERT_TRUE(ads.isVideoReady(interstitial));
    ads.showVideo(interstitial);
    EXPECT_EQ(AudioListener::volume(), 0);
    // The first load came with the configuration and the second with the showing; the count is
    // taken while the first ad is still open.
    EXPECT_EQ(service.argumentsOf("loadInterstitial").size(), 2u) << "the next one is asked for at once";
    service.close();
    deliver();
    EXPECT_EQ(AudioListener::volume(), 1);
}

TEST_F(Adapter, aValidatedVideoRunsItsActionOnceAfterItCloses) {
    h.step(3);
    int revives = 0;
    ads.setRewardedVideoAction([&] { ++revives; });
    ASSERT_TRUE(ads.showRewardedVideo(rewarded));
    service.finishRewardedVideo();
    // The validation gets a frame of its own, apart from the closing, so that the state between
    // the two can be checked: the flag is set and the action has not run.
    deliver();
    EXPECT_TRUE(ads.watchedRewardVideo);
    EXPECT_EQ(revives, 0) << "not at validation";
    service.close();
    deliver();
    EXPECT_EQ(revives, 1);
    // The flag is cleared once the action has run, so the next video has to earn its own reward.
    EXPECT_FALSE(ads.watchedRewardVideo);

    h.step(2); // the next video has loaded
    ASSERT_TRUE(ads.showRewardedVideo(rewarded));
    watchRewardedVideoToItsEnd();
    EXPECT_EQ(revives, 1) << "a second video runs nothing unless a new action was set";
}

TEST_F(Adapter, aVideoClosedEarlyRunsNothingAndKeepsTheAction) {
    h.step(3);
    int revives = 0;
    ads.setRewardedVideoAction([&] { ++revives; });
    ASSERT_TRUE(ads.showRewardedVideo(rewarded));
    // Closing without finishRewardedVideo stands for a player who leaves before the reward.
    service.close();
    deliver();
    EXPECT_EQ(revives, 0);
    h.step(2);
    ASSERT_TRUE(ads.showRewardedVideo(rewarded));
    watchRewardedVideoToItsEnd();
    EXPECT_EQ(revives, 1) << "the action waited for a video that paid";
}

TEST_F(Adapter, aMutedGameStaysSilentAfterAnAd) {
    SoundManager::Instance->mute();
    SoundManager::Instance->isMuted = true;
    h.step(3);
    ASSERT_TRUE(ads.showRewardedVideo(rewarded));
    watchRewardedVideoToItsEnd();
    // Closing the ad must not put the volume back to 1, as it does in the interstitial test where
    // the game is not muted.
    EXPECT_EQ(AudioListener::volume(), 0);
    SoundManager::Instance->unmute();
}

TEST_F(Adapter, theRewardIsLoggedAsTheServiceReportsIt) {
    test::LogCapture log;
    // The report goes straight to the callback, so the exact log text can be checked without
    // playing a video.
    ads.OnRewardVideoValidated({2, "revive", "rewarded-video", true, "{}"});
    EXPECT_TRUE(log.contains("I got 2 of revive   tag=rewarded-video IsRewardValid True CustomJson: {}"));
    EXPECT_TRUE(ads.watchedRewardVideo);
    ads.OnRewardVideoValidated({2, "revive", "rewarded-video", false, "{}"});
    EXPECT_TRUE(ads.watchedRewardVideo) << "an invalid report does not take back a reward";
}

// What the adapter tells event analytics: every request, every ad on screen (one event per
// parameter) and every reward paid.
struct AdapterReports : Adapter {
    FakeEventAnalytics& events = Services::current().as<FakeEventAnalytics>();
    std::vector<Event> adEvents() const {
        std::vector<Event> found;
        // rfind with position 0 can match just at the start of the name, which makes it a prefix
        // test.
        for (const Event& e : events.events())
            if (e.name.rfind("ad_", 0) == 0) found.push_back(e);
        return found;
    }
};

TEST_F(AdapterReports, anInterstitialIsOnScreenAndThenTheNextIsRequested) {
    h.step(3);
    std::vector<Event> before = adEvents();
    EXPECT_EQ(before, (std::vector<Event>{{"ad_requested", "ad_placement", interstitial},
                                          {"ad_requested", "ad_placement", rewarded}}));
    ads.showVideo(interstitial);
    std::vector<Event> shown = adEvents();
    // Drops the two requests made while loading, so what remains was caused by showing the ad. The
    // comparison below also fixes the order: on screen first, then the next request.
    shown.erase(shown.begin(), shown.begin() + static_cast<std::ptrdiff_t>(before.size()));
    EXPECT_EQ(shown, (std::vector<Event>{{"ad_on_screen", "ad_type", "Interstitial"},
                                         {"ad_on_screen", "ad_placement", interstitial},
                                         {"ad_requested", "ad_placement", interstitial}}));
}

TEST_F(AdapterReports, aRewardIsReportedOnlyForAVideoThatPaid) {
    h.step(3);
    ads.setRewardedVideoAction([] {});
    ASSERT_TRUE(ads.showRewardedVideo(rewarded));
    EXPECT_EQ(events.eventsNamed("ad_on_screen"), (std::vector<Event>{{"ad_on_screen", "ad_type", "Rewarded Video"},
                                                                      {"ad_on_screen", "ad_placement", rewarded}}));
    // No finishRewardedVideo came before this, so the first video pays nothing; the second one
    // below is watched to its end and does.
    service.close();
    deliver();
    EXPECT_TRUE(events.eventsNamed("ad_reward_granted").empty()) << "closed before its reward";
    h.step(2);
    ASSERT_TRUE(ads.showRewardedVideo(rewarded));
    watchRewardedVideoToItsEnd();
    EXPECT_EQ(events.eventsNamed("ad_reward_granted"),
              (std::vector<Event>{{"ad_reward_granted", "ad_type", "Rewarded Video"},
                                  {"ad_reward_granted", "ad_placement", rewarded}}));
}

TEST_F(AdapterReports, aVideoShownBeforeTheConfigurationSendsNothing) {
    service.setReady(AdFormat::RewardedVideo, rewarded, true);
    h.step(); // analytics ready; the configuration has not arrived yet
    EXPECT_FALSE(ads.showRewardedVideo(rewarded));
    EXPECT_TRUE(events.eventsNamed("ad_on_screen").empty());
}

} // namespace
