/*
 * Checks when a restart shows an interstitial. Two rules can make one due: the run count kept in
 * the "adCount" preference, and the play time gathered in the app. The tests set a limit for one
 * rule and then call restartAfter(), which feeds a run's time to adControl() and closes the ad if
 * one came up. An ad that is shown resets both counters; one that is due but not ready leaves them
 * to be tried again.
 */
#include "EndOfRunFixture.h"

#include "platform/io/Preferences.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <vector>

using namespace updraft;

namespace {

struct InterstitialPacing : ::testing::Test, test::EndOfRunFixture {
    InterstitialPacing() {
        ads.service.loadReply = FakeReply::Answer; // the next interstitial loads after each one shown
        ads.setInterstitialReady(true);
    }
    static int adCount() { return Preferences::device().getInt("adCount"); }
    // One restart's pacing after a run of `seconds` of play.
    bool restartAfter(float seconds) {
        // adControl() takes the run's play time from the game, so it is set first; the frames
        // stepped here add nothing that matters to it.
        game().time = seconds;
        bool shown = game().adControl();
        if (shown) ads.service.close();
        h.step(); // the ad's close and the next load are answered
        return shown;
    }
};

TEST_F(InterstitialPacing, everyThirdRestartShowsOneWhenCountingRuns) {
    // The count starts at 1. Two restarts raise it to 2 and 3, the third finds it at the limit,
    // shows the ad and puts it back to 1, and the cycle repeats.
    app.showAds = 3;
    std::vector<bool> shown;
    std::vector<int> counts;
    for (int i = 0; i < 7; ++i) {
        shown.push_back(restartAfter(10));
        counts.push_back(adCount());
    }
    EXPECT_EQ(shown, (std::vector<bool>{false, false, true, false, false, true, false}));
    EXPECT_EQ(counts, (std::vector<int>{2, 3, 1, 2, 3, 1, 2}));
    EXPECT_EQ(ads.interstitialsShown(), 2);
    EXPECT_EQ(app.inGameTime, 10) << "reset by the last interstitial, then one run";
}

TEST_F(InterstitialPacing, withBothRulesOffNoneIsEverShown) {
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(restartAfter(1000));
    EXPECT_EQ(adCount(), 6) << "the count grows by one a restart";
    EXPECT_EQ(ads.interstitialsShown(), 0);
}

TEST_F(InterstitialPacing, playTimeAccumulatesOverRestartsUntilOneIsShown) {
    app.show_ads_time_seconds = 60;
    // The sums are 25, 50 and 75 seconds, so the third restart is the first to pass the limit of
    // 60.
    EXPECT_FALSE(restartAfter(25));
    EXPECT_FALSE(restartAfter(25));
    EXPECT_TRUE(restartAfter(25));
    EXPECT_EQ(app.inGameTime, 0);
    EXPECT_EQ(adCount(), 1);
}

TEST_F(InterstitialPacing, aDueInterstitialThatIsNotReadyIsTriedAgainAtTheNextRestart) {
    app.showAds = 2;
    // The count already equals the limit, so an ad is due from the first restart on and only its
    // readiness holds it back.
    Preferences::device().setInt("adCount", 2);
    test::LogCapture log;
    ads.setInterstitialReady(false);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(restartAfter(10));
    EXPECT_EQ(log.count("Advertisement not ready"), 3u);
    EXPECT_EQ(adCount(), 2) << "the count stays where it was";
    EXPECT_EQ(app.inGameTime, 30) << "and the play time is kept";
    ads.setInterstitialReady(true);
    EXPECT_TRUE(restartAfter(10));
    EXPECT_EQ(ads.interstitialsShown(), 1);
    EXPECT_EQ(adCount(), 1);
}

TEST_F(InterstitialPacing, anAdServiceWithoutItsConfigurationShowsNothing) {
    // With a limit of 1 every restart is due, which leaves the unready adapter as the only reason
    // for showing nothing.
    app.showAds = 1;
    ads.adapter.isReady = false;
    EXPECT_FALSE(restartAfter(10));
    EXPECT_EQ(ads.interstitialsShown(), 0);
}

TEST_F(InterstitialPacing, aMissingCountStartsAtOne) {
    app.showAds = 2;
    // A missing key must read as 1: the first restart then stays under the limit of 2 and stores
    // 2.
    Preferences::device().deleteKey("adCount");
    EXPECT_FALSE(restartAfter(1));
    EXPECT_EQ(adCount(), 2);
}

} // namespace
