/*
 * Runs the house ad service inside a stepped engine and checks what the player sees, what the
 * listener hears and who gets the pointer. Tests that show an ad share one path: make a service,
 * configure and load it, show an ad, then step time and read the ad's screen. Requests go through
 * a wrapper that marks the recorder as inside a call, so a callback delivered too early is
 * counted. Loads, shows and closes take effect over later frames, which is why steps follow
 * requests. Timings rest on a rewarded ad that counts 6 seconds and can be closed about 3 seconds
 * in.
 */
#include "platform/services/HouseAdService.h"

#include "AdRecorder.h"

#include "platform/core/Settings.h"
#include "platform/core/Time.h"
#include "platform/services/HouseAdScreen.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "support/EngineHarness.h"
#include "support/LogCapture.h"
#include "support/QuickHouseAds.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

using namespace updraft;

namespace {

// The recorder writes these placement names into its lines, so the expected strings below spell
// them out again.
constexpr const char* rewarded = "rewarded-video";
constexpr const char* interstitial = "video-interstitial";

// Counts what the game under an ad would see of the pointer.
class TouchProbe : public Component {
public:
    // Presses and releases are counted once each, while heldFrames grows on every frame the
    // pointer stays down.
    int downs = 0, ups = 0, heldFrames = 0;
    void update() override {
        downs += Input::pointerDown();
        ups += Input::pointerUp();
        heldFrames += Input::pointerHeld();
    }
};

HouseAdSettings quickAds() { return test::quickHouseAds(); }

struct HouseAds : ::testing::Test {
    // Members are destroyed in reverse order, so the harness and the recorder, both handed to the
    // service, outlive it.
    test::EngineHarness h;
    test::AdRecorder recorder;
    std::unique_ptr<HouseAdService> ads;

    // Replaces any service already held without unregistering the recorder from it; a test that
    // makes a second one calls TearDown first.
    void make(HouseAdSettings settings = quickAds()) {
        ads = std::make_unique<HouseAdService>(h.engine(), settings);
        ads->addListener(recorder);
    }
    // Also called by hand between the cases of one test, so it must cope with no service having
    // been made yet.
    void TearDown() override {
        if (ads) ads->removeListener(recorder);
        ads.reset();
    }
    // Runs a call into the service the way the game makes one, noting any callback it delivers.
    void call(const std::function<void()>& f) {
        recorder.insideCall = true;
        f();
        recorder.insideCall = false;
    }
    // Returns void because the ASSERT macros need it. The interstitial is requested first, so once
    // the rewarded video is ready the interstitial is expected to be ready too, without a further
    // wait; the same order shows in the recorded "loaded" lines.
    void configureAndLoad() {
        call([&] { ads->initialise(); });
        ASSERT_TRUE(h.stepUntil([&] { return recorder.has("configured"); }, 60));
        call([&] {
            ads->loadInterstitial(interstitial);
            ads->loadRewardedVideo(rewarded);
        });
        ASSERT_TRUE(h.stepUntil([&] { return ads->isRewardedVideoReady(rewarded); }, 60));
        ASSERT_TRUE(ads->isInterstitialReady(interstitial));
    }
    // Needs a loaded rewarded video. The show only takes effect in the step, so the screen is
    // fetched after it; the reference is good only while that ad is up.
    HouseAdScreen& showRewarded() {
        call([&] { ads->showRewardedVideo(rewarded); });
        h.step();
        return *ads->screen();
    }
    // The tap is queued from the current frame, and the steps then play it out, release included.
    void tap(Vec2 at) {
        h.input().tap(h.frame(), at, 2);
        h.step(4);
    }
};

TEST_F(HouseAds, rewardedCountdownRunsOnRealTimeWhileTheWorldIsFrozen) {
    make();
    configureAndLoad();
    Time::setTimeScale(0);
    double gameTime = Time::time();
    HouseAdScreen& screen = showRewarded();
    EXPECT_EQ(screen.countdownShown(), 6);
    h.stepSeconds(1.0);
    // About 5 s of the 6 are left; a fraction under 5 still shows as 5 because the count is
    // rounded up.
    EXPECT_EQ(screen.countdownShown(), 5);
    h.stepSeconds(2.5);
    EXPECT_EQ(screen.countdownShown(), 3) << "3.5 s of 6 shown: 2.5 s left, shown rounded up";
    EXPECT_DOUBLE_EQ(Time::time(), gameTime) << "the game's clock stood still";
}

// The engine knows no language: the ads read their words from the source the game gives, asking
// it when an ad goes on screen, and stay in English without one.
TEST_F(HouseAds, theWordsOnTheAdsComeFromTheTextSource) {
    make();
    configureAndLoad();
    // Looks the label up afresh at each call, since the second ad shown below has a screen of its
    // own.
    auto countdownText = [this] {
        return ads->screen()
            ->gameObject()
            .transform()
            .find("RewardBadge")
            ->find("Label")
            ->gameObject()
            .getComponent<Text>()
            ->text();
    };
    showRewarded();
    EXPECT_EQ(countdownText(), "Reward in 6 s");
    // Just past the moment the close control comes up, so that close() is accepted rather than
    // refused.
    h.stepSeconds(3.1);
    ASSERT_TRUE(ads->screen()->close());
    h.step(2);

    // Returns a pattern with its own place for the seconds for one tag, and the English in
    // brackets for all others, so a text that went through the source can be told from one that
    // did not.
    ads->setTextSource([](std::string_view tag, std::string_view english) {
        return tag == "ads.rewarded.countdown" ? std::string("{seconds} secondes") : "[" + std::string(english) + "]";
    });
    // The first ad was used up by being shown, so another has to be loaded.
    call([&] { ads->loadRewardedVideo(rewarded); });
    ASSERT_TRUE(h.stepUntil([&] { return ads->isRewardedVideoReady(rewarded); }, 60));
    showRewarded();
    EXPECT_EQ(countdownText(), "6 secondes") << "the seconds go where the words put them";
    // The end card's title is already filled in although the countdown still stands at 6: its
    // words are fetched when the ad opens, not when the reward is earned.
    const Text& earned =
        *ads->screen()->gameObject().transform().find("EndCard")->find("Title")->gameObject().getComponent<Text>();
    EXPECT_EQ(earned.text(), "[Reward earned!]") << "English is what the source is offered";
}

TEST_F(HouseAds, pausedApplicationHoldsTheCountdown) {
    make();
    configureAndLoad();
    HouseAdScreen& screen = showRewarded();
    h.stepSeconds(1.0);
    ads->setPaused(true);
    h.stepSeconds(3.0);
    // Four seconds have passed but only one counts, so 5 is shown; had the pause been ignored, 6 -
    // 4 would show 2.
    EXPECT_EQ(screen.countdownShown(), 5);
    ads->setPaused(false);
    h.stepSeconds(1.0);
    EXPECT_EQ(screen.countdownShown(), 4);
}

TEST_F(HouseAds, closeControlAppearsOnlyOnceItMay) {
    make();
    configureAndLoad();
    HouseAdScreen& screen = showRewarded();
    h.stepSeconds(2.8);
    EXPECT_FALSE(screen.isClosable());
    EXPECT_FALSE(screen.close()) << "a close before the control is up is refused";
    h.stepSeconds(0.3);
    EXPECT_TRUE(screen.isClosable());
    // The refused close must have left the ad up, and becoming closable does not end it either.
    EXPECT_TRUE(ads->isShowing());
}

TEST_F(HouseAds, closingARewardedVideoEarlyPaysNothing) {
    make();
    configureAndLoad();
    HouseAdScreen& screen = showRewarded();
    // Past the point where the ad can be closed, but short of the 6 s that earn the reward.
    h.stepSeconds(3.5);
    Vec2 closeAt = screen.closeControlPosition();
    tap(closeAt);
    h.step(2);
    EXPECT_FALSE(ads->isShowing());
    EXPECT_EQ(recorder.count("closed REWARD_AD rewarded-video"), 1u);
    EXPECT_FALSE(recorder.has("reward"));
    h.stepSeconds(5); // past where the end would have been
    EXPECT_FALSE(recorder.has("reward"));
}

TEST_F(HouseAds, watchedToTheEndPaysOnceThenCloses) {
    make();
    configureAndLoad();
    HouseAdScreen& screen = showRewarded();
    h.stepSeconds(6.2);
    EXPECT_TRUE(screen.hasEarnedReward());
    // Stays on the finished ad for a while: the reward must not be paid again on later frames, and
    // the ad waits for the player to close it.
    h.stepSeconds(2);
    EXPECT_EQ(recorder.count("reward rewarded-video valid"), 1u);
    tap(screen.closeControlPosition());
    h.step(2);
    std::vector<std::string> expected{
        "configured",           "loaded video-interstitial",   "loaded rewarded-video",
        "shown rewarded-video", "reward rewarded-video valid", "closed REWARD_AD rewarded-video"};
    // Comparing the whole list also fixes the order, with the reward before the close, and rules
    // out any extra callback.
    EXPECT_EQ(recorder.events, expected);
    EXPECT_EQ(recorder.wrongThread, 0);
    EXPECT_EQ(recorder.reentrant, 0) << "no callback may arrive from inside a call";
    EXPECT_FALSE(ads->isRewardedVideoReady(rewarded)) << "a shown ad is used up";
}

TEST_F(HouseAds, interstitialButtonIsAClickThatClosesIt) {
    make();
    configureAndLoad();
    call([&] { ads->showInterstitial(interstitial); });
    h.step();
    HouseAdScreen& screen = *ads->screen();
    // The action button has to work even while the close control is still held back.
    EXPECT_FALSE(screen.isClosable());
    tap(screen.actionButtonPosition());
    h.step(2);
    EXPECT_FALSE(ads->isShowing());
    // Guards the index of the last but one event below.
    ASSERT_GE(recorder.events.size(), 2u);
    EXPECT_EQ(recorder.events[recorder.events.size() - 2], "clicked video-interstitial");
    EXPECT_EQ(recorder.events.back(), "closed INTERSTITIAL video-interstitial");
}

TEST_F(HouseAds, anAdOnScreenSurvivesASceneLoad) {
    SceneManager::registerScene("AdsElsewhere", [](Scene&) {});
    make();
    configureAndLoad();
    HouseAdScreen& screen = showRewarded();
    h.stepSeconds(1);
    h.loadScene("AdsElsewhere");
    h.stepSeconds(1);
    ASSERT_TRUE(ads->isShowing());
    // It must be the same screen, not a new one built after the load. Two seconds in all have run,
    // so 4 shows that the countdown neither restarted nor stood still.
    EXPECT_EQ(&screen, ads->screen());
    EXPECT_EQ(screen.countdownShown(), 4);
}

TEST_F(HouseAds, pointerGoesToTheAdNotTheGame) {
    make();
    configureAndLoad();
    auto& probe = h.object("Game").addComponent<TouchProbe>();
    auto& gameCanvas = h.object("GameCanvas");
    gameCanvas.addComponent<RectTransform>();
    gameCanvas.addComponent<Canvas>();
    auto& playObject = h.object("Play", &gameCanvas.transform());
    auto& rt = playObject.addComponent<RectTransform>();
    // Anchored to all corners with no offsets, the button fills its canvas, so each tap in this
    // test would land on it if the ad let it through.
    rt.setAnchors({0, 0}, {1, 1});
    rt.setOffsetMin({0, 0});
    rt.setOffsetMax({0, 0});
    playObject.addComponent<Image>();
    int gameClicks = 0;
    playObject.addComponent<Button>().onClick.addListener([&] { ++gameClicks; });

    // A press that began before the ad stays the game's until it is released.
    h.input().pressAtFrame(h.frame() + 1, {270, 480});
    h.step(2);
    HouseAdScreen& screen = showRewarded();
    h.input().releaseAtFrame(h.frame() + 1);
    h.step(2);
    EXPECT_EQ(probe.downs, 1);
    EXPECT_EQ(probe.ups, 1);

    // Taken after the game's own press has ended, so any growth from here on could only come from
    // touches meant for the ad.
    int heldBefore = probe.heldFrames;
    tap({270, 480}); // on the ad's picture
    // Lets the close control come up before it is tapped.
    h.stepSeconds(3);
    tap(screen.closeControlPosition()); // the close, whose release ends the ad
    h.step(2);
    EXPECT_FALSE(ads->isShowing());
    EXPECT_EQ(probe.downs, 1);
    EXPECT_EQ(probe.ups, 1);
    EXPECT_EQ(probe.heldFrames, heldBefore);
    EXPECT_EQ(gameClicks, 0) << "the ad covered the game's button for every release";

    tap({270, 480});
    EXPECT_EQ(probe.downs, 2) << "once the ad is gone, touches are the game's again";
    EXPECT_EQ(gameClicks, 1);
}

// Each setting answers through the failure callback the game would meet on a phone.
TEST_F(HouseAds, settingsMakeRequestsFailThroughTheirCallbacks) {
    // One setting to change and the answer it must bring. The expected text is matched as the
    // start of a recorded line, and showToo marks the case whose load succeeds and whose show is
    // the step that fails.
    struct Case {
        const char* why;
        std::function<void(HouseAdSettings&)> set;
        bool showToo;
        const char* expected;
    };
    const Case cases[] = {
        {"no house ad available: the load finds none", [](HouseAdSettings& s) { s.available = false; }, false,
         "failedToLoad rewarded-video: no house ad is available"},
        {"loads told to fail", [](HouseAdSettings& s) { s.failLoad = true; }, false,
         "failedToLoad rewarded-video: the house ads were told to fail"},
        {"shows told to fail: the load succeeds, the show does not", [](HouseAdSettings& s) { s.failShow = true; },
         true, "failedToShow rewarded-video: the house ads were told to fail"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Unregisters the recorder from the previous case's service before that service is
        // replaced; on the first case there is nothing to do.
        TearDown();
        recorder.events.clear();
        HouseAdSettings settings = quickAds();
        c.set(settings);
        make(settings);
        call([&] { ads->initialise(); });
        // Steps a fixed time instead of using configureAndLoad, which asserts that the loads
        // succeed.
        h.stepSeconds(0.2);
        call([&] { ads->loadRewardedVideo(rewarded); });
        h.stepSeconds(0.3);
        if (c.showToo) {
            ASSERT_TRUE(ads->isRewardedVideoReady(rewarded));
            call([&] { ads->showRewardedVideo(rewarded); });
            h.step(2);
            EXPECT_FALSE(ads->isShowing());
        } else {
            EXPECT_FALSE(ads->isRewardedVideoReady(rewarded));
        }
        EXPECT_TRUE(recorder.has(c.expected)) << (recorder.events.empty() ? "" : recorder.events.back());
        EXPECT_EQ(recorder.reentrant, 0);
    }
}

TEST_F(HouseAds, configurationFailureAndEarlyRequestsAnswerAsFailures) {
    HouseAdSettings settings = quickAds();
    settings.failConfiguration = true;
    make(settings);
    // All three requests are made before a frame runs, so the service is not configured when the
    // load and the show arrive. Each still gets its own failure, later and outside the call; the
    // show fails for want of a loaded ad.
    call([&] {
        ads->initialise();
        ads->loadRewardedVideo(rewarded);
        ads->showInterstitial(interstitial);
    });
    h.stepSeconds(0.5);
    EXPECT_TRUE(recorder.has("configurationFailed the house ads were told to fail"));
    EXPECT_TRUE(recorder.has("failedToLoad rewarded-video: the ad service is not configured"));
    EXPECT_TRUE(recorder.has("failedToShow video-interstitial: no ad is loaded"));
    EXPECT_EQ(recorder.reentrant, 0);
}

TEST_F(HouseAds, settingsKeysChooseAvailabilityAndFailures) {
    // Must be listening before the settings are read, as the warning is logged during that read.
    test::LogCapture log;
    Settings::instance().set("ads_available", "0");
    // The space after the comma must not matter, and an unknown step is reported without spoiling
    // the known ones beside it.
    Settings::instance().set("ads_fail", "load, show,sideways");
    HouseAdSettings s = HouseAdSettings::fromSettings(Settings::instance());
    EXPECT_FALSE(s.available);
    EXPECT_TRUE(s.failLoad);
    EXPECT_TRUE(s.failShow);
    EXPECT_FALSE(s.failConfiguration);
    EXPECT_TRUE(log.contains("unknown step \"sideways\" in ads_fail"));

    // The settings are shared by the whole process; resetting them gives the defaults checked next
    // and keeps these values out of later tests.
    Settings::instance().reset();
    HouseAdSettings defaults = HouseAdSettings::fromSettings(Settings::instance());
    EXPECT_TRUE(defaults.available);
    EXPECT_FALSE(defaults.failLoad || defaults.failShow || defaults.failConfiguration);
}

TEST_F(HouseAds, anAdWhoseScreenIsDestroyedStillClosesAndFreesThePointer) {
    make();
    configureAndLoad();
    HouseAdScreen& screen = showRewarded();
    // Takes the screen away without going through close(), so the service has to notice the loss
    // by itself in the following steps.
    destroy(screen.gameObject());
    h.step(3);
    EXPECT_FALSE(ads->isShowing());
    EXPECT_EQ(recorder.count("closed REWARD_AD rewarded-video"), 1u);
    // The pointer's taken state belongs to Input, not to the ad; left set, it would keep touches
    // from the game after the ad is gone.
    EXPECT_FALSE(Input::isPointerTaken());
}

TEST_F(HouseAds, secondShowWhileOneIsUpIsRefused) {
    make();
    configureAndLoad();
    showRewarded();
    call([&] { ads->showInterstitial(interstitial); });
    h.step();
    EXPECT_TRUE(recorder.has("failedToShow video-interstitial: another ad is on screen"));
    EXPECT_TRUE(ads->isInterstitialReady(interstitial)) << "the refused ad is kept for later";
}

} // namespace
