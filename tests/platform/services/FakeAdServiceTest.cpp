/*
 * Tests the fake ad service that other tests script: it records calls, answers requests by a
 * chosen reply and delivers callbacks to its listeners. A request only queues its callbacks, and
 * the engine's next step hands them out in order, so the tests call, step and then look at the
 * recorder. Replies can be set to answer, fail or wait, and waiting requests are completed by
 * hand. The last test changes the list of listeners during a delivery.
 */
#include "platform/services/FakeAdService.h"

#include "AdRecorder.h"

#include "support/EngineHarness.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace updraft;

namespace {

constexpr const char* rewarded = "rewarded-video";
constexpr const char* interstitial = "video-interstitial";
using Reply = FakeAdService::Reply;

struct FakeAds : ::testing::Test {
    test::EngineHarness h;
    test::AdRecorder recorder;
    // Declared last because it is built on the harness's engine. Members go in reverse order, so
    // it is also gone before the engine and the recorder.
    FakeAdService ads{h.engine()};

    FakeAds() { ads.addListener(recorder); }
    // Runs before the members are destroyed, so the service never holds a listener that is gone.
    // In the last test the recorder has already been removed by then, so removing it a second time
    // has to be harmless.
    ~FakeAds() override { ads.removeListener(recorder); }

    void configure() {
        ads.initialise();
        h.step();
        // Drops the "configured" event only. The service's own list of calls is left alone, which
        // is why "initialise" still heads the expected list.
        recorder.events.clear();
    }
};

TEST_F(FakeAds, recordsEveryCallInOrder) {
    configure();
    ads.loadInterstitial(interstitial);
    (void)ads.isInterstitialReady(interstitial);
    ads.loadRewardedVideo(rewarded);
    (void)ads.isRewardedVideoReady(rewarded);
    ads.showRewardedVideo(rewarded);
    ads.setPaused(true);
    std::vector<FakeAdService::Call> expected{
        {"initialise", ""},
        {"loadInterstitial", interstitial},
        {"isInterstitialReady", interstitial},
        {"loadRewardedVideo", rewarded},
        {"isRewardedVideoReady", rewarded},
        {"showRewardedVideo", rewarded},
        {"setPaused", "true"},
    };
    EXPECT_EQ(ads.calls, expected);
    EXPECT_EQ(ads.argumentsOf("loadRewardedVideo"), std::vector<std::string>{rewarded});
}

TEST_F(FakeAds, answeredRequestsArriveAtTheNextFrameInOrder) {
    ads.initialise();
    EXPECT_TRUE(recorder.events.empty()) << "nothing is delivered from inside the call";
    h.step();
    ads.loadRewardedVideo(rewarded);
    // The ad is ready as soon as the load call returns, although its "loaded" callback waits for
    // the next frame.
    EXPECT_TRUE(ads.isRewardedVideoReady(rewarded));
    ads.showRewardedVideo(rewarded);
    ads.click();
    ads.finishRewardedVideo();
    ads.close();
    // Only "configured" from the first frame is there; the other five callbacks are queued and
    // arrive together in one step.
    EXPECT_EQ(recorder.events.size(), 1u);
    h.step();
    std::vector<std::string> expected{"configured",
                                      "loaded rewarded-video",
                                      "shown rewarded-video",
                                      "clicked rewarded-video",
                                      "reward rewarded-video valid",
                                      "closed REWARD_AD rewarded-video"};
    EXPECT_EQ(recorder.events, expected);
    EXPECT_EQ(recorder.wrongThread, 0);
    EXPECT_FALSE(ads.isRewardedVideoReady(rewarded)) << "a shown ad is used up";
}

TEST_F(FakeAds, toldToFailAnswersThroughTheFailureCallbacks) {
    ads.configurationReply = Reply::Fail;
    ads.initialise();
    ads.loadInterstitial(interstitial); // before any configuration
    h.step();
    EXPECT_TRUE(recorder.has("configurationFailed the fake was told to fail"));
    // The load reply has not been set to fail yet, so this error comes from the missing
    // configuration alone.
    EXPECT_TRUE(recorder.has("failedToLoad video-interstitial: the ad service is not configured"));

    ads.configurationReply = Reply::Answer;
    ads.initialise();
    ads.loadReply = Reply::Fail;
    // No frame has passed since the second initialise, yet the error is the load's own, so the
    // configuration counts from the call and not from its callback.
    ads.loadRewardedVideo(rewarded);
    h.step();
    EXPECT_TRUE(recorder.has("failedToLoad rewarded-video: the fake was told to fail"));
    EXPECT_FALSE(ads.isRewardedVideoReady(rewarded));

    // Loads are still told to fail, so the ad is marked ready directly to get as far as the show.
    ads.setReady(AdFormat::RewardedVideo, rewarded, true);
    ads.showReply = Reply::Fail;
    ads.showRewardedVideo(rewarded);
    h.step();
    EXPECT_TRUE(recorder.has("failedToShow rewarded-video: the fake was told to fail"));
    EXPECT_FALSE(ads.isShowing());
    // The failed show put nothing on the screen, and closing without an ad there is a mistake in
    // the test, reported by a throw.
    EXPECT_THROW(ads.close(), std::logic_error);
}

TEST_F(FakeAds, heldRequestsWaitUntilTheTestCompletesThem) {
    ads.configurationReply = Reply::Wait;
    ads.loadReply = Reply::Wait;
    ads.showReply = Reply::Wait;
    ads.initialise();
    // Ten frames and not one, to show that time passing does not answer a held request.
    h.step(10);
    EXPECT_TRUE(recorder.events.empty());
    ads.completeConfiguration(true);
    ads.loadRewardedVideo(rewarded);
    h.step(10);
    EXPECT_EQ(recorder.events, std::vector<std::string>{"configured"});
    EXPECT_FALSE(ads.isRewardedVideoReady(rewarded));
    // Only the rewarded video was asked for, so there is no held interstitial load to complete.
    EXPECT_THROW(ads.completeLoad(AdFormat::Interstitial, interstitial, true), std::logic_error);
    ads.completeLoad(AdFormat::RewardedVideo, rewarded, true);
    EXPECT_TRUE(ads.isRewardedVideoReady(rewarded));

    ads.showRewardedVideo(rewarded);
    h.step();
    EXPECT_FALSE(ads.isShowing()) << "a held show has not reached the screen";
    EXPECT_FALSE(recorder.has("shown"));
    ads.completeShow(true);
    h.step();
    EXPECT_TRUE(ads.isShowing());
    EXPECT_TRUE(recorder.has("shown rewarded-video"));
    EXPECT_FALSE(ads.hasHeldRequests());
}

// Listeners come and go while callbacks are delivered; one that throws does not stop the others.
TEST_F(FakeAds, deliveryCopesWithListenersChangingAndFailing) {
    // Overrides a single callback and inherits the rest from the listener's base.
    struct Thrower : AdServiceListener {
        void onConfigurationLoaded() override { throw std::runtime_error("boom"); }
    } thrower;
    struct Leaver : AdServiceListener {
        FakeAdService* ads = nullptr;
        AdServiceListener* other = nullptr;
        int calls = 0;
        void onConfigurationLoaded() override {
            ++calls;
            ads->removeListener(*other); // the recorder, later in the list
            ads->removeListener(*this);
        }
        void onAdLoaded(AdFormat, const std::string&) override { ++calls; }
    } leaver;
    // Taken out and added again to put it last. The order thrower, leaver, recorder matters: the
    // thrower must not stop the leaver, and the leaver must run before the recorder's turn.
    ads.removeListener(recorder);
    ads.addListener(thrower);
    ads.addListener(leaver);
    ads.addListener(recorder);
    leaver.ads = &ads;
    leaver.other = &recorder;

    test::LogCapture log;
    ads.initialise();
    // Queues a second callback for the same frame, which would raise the leaver's count to 2 if it
    // were still served.
    ads.loadRewardedVideo(rewarded);
    h.step();
    EXPECT_TRUE(log.contains("onConfigurationLoaded failed: boom"));
    EXPECT_EQ(leaver.calls, 1) << "removed during the first callback, it gets no second";
    EXPECT_TRUE(recorder.events.empty()) << "removed before its turn, it gets nothing";
    // The thrower is a local that dies before the service does, so it has to be removed here. The
    // leaver has already removed itself.
    ads.removeListener(thrower);
}

} // namespace
