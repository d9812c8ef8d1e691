/*
 * Drives the end of a run through its whole course: the order of the game over's effects, the
 * crediting of gems, the two timed revive offers, the continued run and the best score. Tests
 * start a run, write score and gems straight into the game, then call gameOver() or let
 * dieAndShowPanel() bring the panel up. Results are read back from the panel, the preferences and
 * the balance in the data file. A restart or revive loads the scene again, so game() and panel()
 * are asked for anew after each one, while preferences, balance and the revive flag carry over.
 */
#include "EndOfRunFixture.h"

#include "platform/audio/Vibration.h"
#include "platform/core/Time.h"
#include "platform/io/PlayerNotices.h"
#include "platform/io/Preferences.h"
#include "platform/render/Camera.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <tuple>

using namespace updraft;

namespace {

struct GameOver : ::testing::Test, test::EndOfRunFixture {
    // The tests install backends that capture their locals by reference. Replacing the backend
    // here keeps a later buzz from calling into a test that has finished.
    ~GameOver() override { Vibration::setBackend({}); }
    static Preferences& prefs() { return Preferences::device(); }
    std::string gemsShown() const { return panel().coinsText->text(); }
    // Spells out the label's complete text, so a comparison fails on a changed sprite tag as well
    // as on a wrong number.
    static std::string gemLine(int gems) { return "<sprite index=0 color=\"#1CEBFF\"> " + std::to_string(gems); }
    // Both marks are required: a dimmed offer that still takes touches, or a dead one at full
    // alpha, does not count as off. The exact comparison works because 0.5 has an exact float
    // value.
    static bool isOff(const CanvasGroup& offer) { return !offer.interactable && offer.alpha == 0.5f; }
};

TEST_F(GameOver, itsEffectsComeInOrder) {
    startRun();
    game().rowCount = 5;
    game().score = 152.2f;
    game().gems = 12.4f;
    // Shown by hand, so that the callbacks below can tell the time before the badge is hidden from
    // the time after.
    game().canvas->longPress->setActive(true);

    // The buzz comes first: nothing is recorded yet.
    bool buzzed = false;
    // These expectations run only if the buzz happens, so the flag is what proves that they ran;
    // the backup callback checks it.
    Vibration::setBackend([&] {
        buzzed = true;
        EXPECT_FALSE(prefs().hasKey("rowCount"));
        EXPECT_TRUE(game().canvas->longPress->activeSelf());
        EXPECT_EQ(currency.getGems(), 0);
    });
    // The balance changes after the rows and the badge, before the panel, the cover and the best.
    bool credited = false;
    // The backup hook marks the moment of the credit. What must already have happened is expected
    // in its new state, and what must follow is expected still untouched.
    app.onBackup = [&] {
        credited = true;
        EXPECT_TRUE(buzzed);
        EXPECT_EQ(prefs().getInt("rowCount"), 5);
        EXPECT_FALSE(game().canvas->longPress->activeSelf());
        EXPECT_EQ(panel().scoreText->text(), "Score: 0");
        EXPECT_FALSE(game().canvas->cover->activeSelf());
        EXPECT_FLOAT_EQ(prefs().getFloat("score"), 0);
    };
    game().gameOver();
    // Without this the test would pass when the hook is never called, as the expectations inside
    // it would be skipped in silence.
    ASSERT_TRUE(credited);
    // The hook refers to locals of this test, so it is removed before they go out of scope.
    app.onBackup = nullptr;

    EXPECT_EQ(game().bonusGems, 13) << "the gems are rounded up";
    EXPECT_EQ(balanceInFile(), 13);
    // The score is rounded up like the gems: 152.2 shows as 153, and the same 153 is stored as the
    // best below.
    EXPECT_EQ(panel().scoreText->text(), "Score: 153");
    EXPECT_EQ(gemsShown(), gemLine(13));
    EXPECT_EQ(panel().revivePriceText->text(), "100");
    EXPECT_TRUE(panel().doubleImage->activeSelf());
    EXPECT_TRUE(panel().reviveImage->activeSelf());
    EXPECT_TRUE(game().canvas->cover->activeSelf());
    EXPECT_FALSE(game().canvas->scoreText->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(prefs().getFloat("score"), 153);
}

TEST_F(GameOver, withoutVibrationNothingBuzzes) {
    // The preference is written before the scene loads, so the new scene finds it in place from
    // its start.
    prefs().setInt("NoVibrate", 1);
    h.loadScene("Game3");
    int buzzes = 0;
    Vibration::setBackend([&] { ++buzzes; });
    startRun();
    game().gameOver();
    EXPECT_EQ(buzzes, 0);
}

TEST_F(GameOver, rowsAddUpOverRunsAndRestartOpensTheMenu) {
    test::LogCapture log;
    startRun();
    game().rowCount = 5;
    dieAndShowPanel();
    // The button belongs to the scene that the click replaces, so this reference must not be used
    // after the click.
    Button& again = *panel().gameObject().transform().find("RestartButton")->gameObject().getComponent<Button>();
    click(again);
    EXPECT_TRUE(log.contains("clicked restart"));
    EXPECT_FALSE(game().playing) << "a fresh load, in the menu";
    EXPECT_EQ(Time::timeScale(), 0);
    EXPECT_EQ(prefs().getInt("restart"), 0);
    startRun();
    // Set on the freshly loaded game, which has its own counter. The stored total is what joins
    // the runs: 5 from the first and 7 from this one make 12.
    game().rowCount = 7;
    game().gameOver();
    EXPECT_EQ(prefs().getInt("rowCount"), 12);
}

// Walks the balance across the price to pin down the comparison: equal is enough. The balance that
// counts is the one after the run's own gems are credited.
TEST_F(GameOver, aBalanceOfAtLeastThePricePaysForTheGemRevive) {
    struct Case {
        int balanceAfterCredit;
        bool offered;
        const char* why;
    };
    for (Case c : {Case{reviveCost - 1, false, "one short of the price"},
                   Case{reviveCost, true, "the price exactly pays, as it buys a store item"},
                   Case{reviveCost + 1, true, "one above the price"}}) {
        VeloraGame::revive = false; // the row before may have taken the revive
        h.loadScene("Game3");
        // The run's 3.5 gems round up to 4, so starting 4 lower lands exactly on the wanted
        // balance. With a price of 100 the first row starts at 95 and ends at 99.
        currency.setGems(c.balanceAfterCredit - 4);
        startRun();
        game().gems = 3.5f; // four are credited
        dieAndShowPanel();
        EXPECT_EQ(balanceInFile(), c.balanceAfterCredit);
        EXPECT_EQ(panel().canAfford, c.offered) << c.why;
        EXPECT_EQ(gemRevive().isInteractableNow(), c.offered) << c.why;
        // The gem revive sits in the container named for doubling coins, and the video revive in
        // the one named for the revive. The same split runs through the panel's bars and art.
        EXPECT_EQ(isOff(*panel().doubleCoinsContainer), !c.offered) << c.why;
        // With the offer off there is nothing to buy, so the click below is made only in the rows
        // that can pay.
        if (!c.offered) continue;
        // The offer is taken: the price comes off and the run goes on, never below zero.
        click(gemRevive());
        EXPECT_TRUE(game().playing) << c.why;
        // Paying with exactly the price leaves 0, the lowest balance a purchase can reach here.
        EXPECT_EQ(balanceInFile(), c.balanceAfterCredit - reviveCost) << c.why;
    }
}

TEST_F(GameOver, offersCountDownInRealTimeAndLapse) {
    // Plenty of gems and a ready video open both offers, so that only the clock can close them.
    currency.setGems(1000);
    ads.setRewardedReady(true);
    startRun();
    dieAndShowPanel();
    ASSERT_TRUE(panel().gameObject().activeInHierarchy());
    ASSERT_EQ(Time::timeScale(), 0) << "the world is frozen while the panel counts";
    // One second in, the 3 s bar has (3 - 1) / 3 left and the 2 s bar has (2 - 1) / 2. The
    // tolerance absorbs the frames by which the panel's clock and the harness may differ.
    h.stepSeconds(1.0);
    EXPECT_NEAR(panel().doubleTimerBar->fillAmount, 2.0f / 3, 0.02f) << "the gem bar is full at 3 s";
    EXPECT_NEAR(panel().reviveTimerBar->fillAmount, 0.5f, 0.02f) << "the video bar is full at 2 s";
    EXPECT_TRUE(videoRevive().isInteractableNow());
    // Brings the total to 2.1 s: past the video offer's two seconds and short of the gem offer's
    // three, so one is closed while the other is still open.
    h.stepSeconds(1.1);
    EXPECT_FALSE(videoRevive().isInteractableNow()) << "the video offer lapsed after 2 s";
    EXPECT_TRUE(isOff(*panel().reviveContainer));
    EXPECT_EQ(panel().reviveTimerBar->fillAmount, 0);
    EXPECT_TRUE(gemRevive().isInteractableNow());
    // The total is now 3.1 s, just past the gem offer's end.
    h.stepSeconds(1.0);
    EXPECT_FALSE(gemRevive().isInteractableNow()) << "the gem offer lapsed after 3 s";
    EXPECT_TRUE(isOff(*panel().doubleCoinsContainer));
    EXPECT_EQ(panel().doubleTimerBar->fillAmount, 0);
}

TEST_F(GameOver, aVideoOfferThatWasUnavailableOnceStaysOff) {
    ads.setRewardedReady(true);
    startRun();
    dieAndShowPanel();
    // A single frame without a video is enough to close the offer for good. The ten frames that
    // follow, with a video ready again, would reopen it if the panel simply followed the ad's
    // state.
    ads.setRewardedReady(false);
    h.step(1);
    ads.setRewardedReady(true);
    h.step(10);
    EXPECT_FALSE(videoRevive().isInteractableNow());
    EXPECT_TRUE(isOff(*panel().reviveContainer));
    click(videoRevive());
    EXPECT_EQ(ads.rewardedShown(), 0) << "an offer that is off takes no click";
}

TEST_F(GameOver, aRevivedRunContinuesAndItsGemsAreCreditedOnceInAll) {
    currency.setGems(150);
    startRun();
    game().score = 80;
    game().gems = 12.4f;
    game().currentLevel = 2;
    // Gives the first run some play time, so that the 0 expected after the revive shows that it
    // was not carried over.
    h.stepSeconds(1.0);
    dieAndShowPanel();
    EXPECT_EQ(balanceInFile(), 163) << "150 and the 13 gems of the run";
    ASSERT_TRUE(gemRevive().isInteractableNow());
    // A revive is recognised by a changed load count, because the continued run otherwise looks
    // much like the one that died.
    uint64_t before = loads();

    click(gemRevive());
    ASSERT_NE(loads(), before) << "the revive reloads the scene";
    EXPECT_EQ(balanceInFile(), 63) << "the revive's price is paid";
    EXPECT_TRUE(game().playing) << "the continued run starts without the menu";
    EXPECT_EQ(Time::timeScale(), 1);
    EXPECT_FLOAT_EQ(game().score, 80);
    // The gems come back unrounded. The whole run is rounded again at its next end, so a restored
    // 13 would lose the fraction.
    EXPECT_FLOAT_EQ(game().gems, 12.4f);
    EXPECT_EQ(game().currentLevel, 2);
    EXPECT_FALSE(game().GUICanvas->activeSelf());
    EXPECT_EQ(prefs().getInt("restart"), 0);
    EXPECT_EQ(prefs().getInt("adCount"), 1);
    EXPECT_EQ(prefs().getInt("numberOfGamesPlayed"), 2) << "a continued run counts as a run";
    h.stepSeconds(1.0);
    EXPECT_EQ(game().time, 0) << "a continued run adds no play time";

    // Takes the run from 12.4 to 17.4 gems, which round up to 18. Since 13 were credited at the
    // first death, the second credits 5, and the balance goes 163, 63, 68.
    game().addGem(5);
    dieAndShowPanel();
    EXPECT_EQ(game().bonusGems, 5) << "only what the continued run added: 18 - 13";
    EXPECT_EQ(gemsShown(), gemLine(5));
    EXPECT_EQ(balanceInFile(), 150 + 18 - reviveCost) << "the whole run's 18 gems, once";
    EXPECT_FALSE(VeloraGame::revive);

    // Revived once: neither offer, whatever the balance and the ads.
    EXPECT_TRUE(panel().revived);
    EXPECT_FALSE(gemRevive().isInteractableNow());
    EXPECT_FALSE(videoRevive().isInteractableNow());
    EXPECT_TRUE(isOff(*panel().doubleCoinsContainer));
    EXPECT_TRUE(isOff(*panel().reviveContainer));

    // The click has to be without effect in both respects: no scene load and no second payment, so
    // the balance stays at 68.
    uint64_t second = loads();
    click(gemRevive());
    EXPECT_EQ(loads(), second) << "no second revive";
    EXPECT_EQ(balanceInFile(), 68);
}

// The panel shows the run and the run's gems reach the record, even when the data file is
// found damaged at the game over: the record comes back from its good copy first.
TEST_F(GameOver, aDamagedDataFileAtAGameOverStillCreditsTheRunAndShowsIt) {
    ads.setRewardedReady(true);
    currency.setGems(150); // the good copy holds 150 from here
    // Drops notices left from earlier, so that the single one counted at the end can only come
    // from this game over.
    PlayerNotices::clear();
    startRun();
    game().score = 80;
    game().gems = 12.4f;
    // Damaged after the run has started, so the fault is met at the game over. The stream is a
    // temporary that closes at the end of the statement, which puts the bytes in the file before
    // the balloon dies.
    std::ofstream(DataManager::path(), std::ios::binary | std::ios::trunc) << "damaged";
    dieAndShowPanel();
    EXPECT_EQ(balanceInFile(), 163) << "the restored 150 and the 13 gems of the run";
    EXPECT_EQ(panel().scoreText->text(), "Score: 80");
    EXPECT_EQ(gemsShown(), gemLine(13));
    EXPECT_TRUE(gemRevive().isInteractableNow());
    EXPECT_TRUE(videoRevive().isInteractableNow());
    EXPECT_TRUE(game().canvas->cover->activeSelf());
    EXPECT_FALSE(game().canvas->scoreText->gameObject().activeSelf()) << "the run's score leaves the screen";
    // An ASSERT, because the next line reads the first element and must not run on an empty list.
    ASSERT_EQ(PlayerNotices::pending().size(), 1u);
    EXPECT_EQ(PlayerNotices::pending()[0].kind, NoticeKind::Restored);
    PlayerNotices::clear();
}

TEST_F(GameOver, aDataFileThatCannotBeReadOnlyCostsTheGemRevive) {
    ads.setRewardedReady(true);
    // Far more than the price, so the gem offer can be off only because the balance is unreadable,
    // not because it is too small.
    currency.setGems(1000);
    startRun();
    game().score = 42;
    game().gems = 2;
    std::filesystem::remove(DataManager::path());
    // A directory at the file's path makes opening it as a file fail, whereas the damaged file of
    // the test before could be opened and replaced.
    std::filesystem::create_directory(DataManager::path()); // the file system refuses the file
    test::LogCapture log;
    dieAndShowPanel();
    EXPECT_TRUE(log.contains("game over: the run's 2 gems could not be credited"));
    EXPECT_EQ(panel().scoreText->text(), "Score: 42");
    EXPECT_EQ(gemsShown(), gemLine(2));
    EXPECT_FALSE(gemRevive().isInteractableNow()) << "no balance to pay with";
    EXPECT_TRUE(videoRevive().isInteractableNow());
    EXPECT_FALSE(game().canvas->scoreText->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(prefs().getFloat("score"), 42) << "the best score is kept";
    // The directory is empty, so remove() can delete it, and the path is free again for whoever
    // writes the data file next.
    std::filesystem::remove(DataManager::path());
}

TEST_F(GameOver, theVideoReviveWaitsForTheRewardedVideoToClose) {
    ads.setRewardedReady(true);
    test::LogCapture log;
    startRun();
    game().score = 40;
    dieAndShowPanel();
    uint64_t before = loads();
    click(videoRevive());
    EXPECT_TRUE(log.contains("revive"));
    EXPECT_EQ(ads.rewardedShown(), 1);
    EXPECT_EQ(loads(), before) << "nothing happens until the video has paid its reward";
    ads.closeAfterReward();
    // The reward is acted on in the frames after the video closes, not inside the closing call, so
    // the scene load is looked for only after stepping.
    h.step(2);
    EXPECT_NE(loads(), before);
    EXPECT_TRUE(game().playing);
    EXPECT_FLOAT_EQ(game().score, 40);
    // The run earned no gems and the balance was never set, so any charge for the revive would
    // show as something other than 0.
    EXPECT_EQ(balanceInFile(), 0) << "the video revive costs no gems";
}

TEST_F(GameOver, noRewardedVideoMeansNoVideoOffer) {
    startRun();
    dieAndShowPanel();
    // Gives the panel a frame to look at the ad's state before the offer is judged.
    h.step(1);
    EXPECT_FALSE(videoRevive().isInteractableNow());
    EXPECT_TRUE(isOff(*panel().reviveContainer));
}

} // namespace

// An offer that is off keeps the rule (half alpha, no touch) and says why in place of its
// emptied bar; one that is open keeps its bar and says nothing.
TEST_F(GameOver, anOfferThatIsOffSaysWhyInPlaceOfItsEmptyBar) {
    struct Case {
        int gems;
        bool videoReady;
        double waitSeconds;
        const char* gemReason; // "" while open
        const char* videoReason;
        const char* why;
    };
    for (Case c : {Case{1000, true, 0.5, "", "", "both open"},
                   Case{10, false, 0.5, "Not enough gems", "No video right now", "neither is possible"},
                   Case{1000, true, 2.2, "", "Time's up", "the video offer lapsed first"}}) {
        h.loadScene("Game3");
        currency.setGems(c.gems);
        ads.setRewardedReady(c.videoReady);
        startRun();
        dieAndShowPanel();
        h.stepSeconds(c.waitSeconds);
        // Both offers go through the same checks, each as a triple of its art, the reason expected
        // and its container.
        for (auto [art, reason, container] : {std::tuple{&panel().doubleArt, c.gemReason, panel().doubleCoinsContainer},
                                              std::tuple{&panel().reviveArt, c.videoReason, panel().reviveContainer}}) {
            bool off = *reason != '\0';
            EXPECT_EQ(isOff(*container), off) << c.why;
            EXPECT_EQ(art->reason->gameObject().activeSelf(), off) << c.why;
            // Reason and bar take the same place, so exactly one of them may be active at a time.
            EXPECT_EQ(art->track->activeSelf(), !off) << c.why << ": an empty bar is not left behind";
            if (off) {
                EXPECT_EQ(art->reason->text(), reason) << c.why;
            }
        }
    }
}

// The panel names the best score, and a run that beat it wears a ribbon.
TEST_F(GameOver, aRunThatBeatsTheBestShowsANewBest) {
    struct Case {
        // Covers both sides of the comparison and its edge: an equal score is no new best. A
        // stored best of 0 stands for a player without one, so a first run that scores wins the
        // ribbon.
        float best, score;
        bool ribbon;
        const char* bestShown;
        const char* why;
    };
    for (Case c : {Case{50, 80, true, "BEST : 80", "beaten"}, Case{50, 50, false, "BEST : 50", "only equalled"},
                   Case{50, 20, false, "BEST : 50", "short of it"}, Case{0, 10, true, "BEST : 10", "the first run"}}) {
        h.loadScene("Game3");
        // Written after the load and before the run, so each row begins from its own best and not
        // from the one the row before it stored.
        prefs().setFloat("score", c.best);
        startRun();
        game().score = c.score;
        dieAndShowPanel();
        EXPECT_EQ(panel().newBestRibbon->activeSelf(), c.ribbon) << c.why;
        EXPECT_EQ(panel().bestText->text(), c.bestShown) << c.why;
    }
}

// The death's shake plays out in real time: the world freezes a quarter second after the death,
// before the shake's 0.4 s are up, and the camera still ends where it stood.
TEST_F(GameOver, theShakeEndsWhereTheCameraStoodThoughTheWorldFreezesFirst) {
    startRun();
    h.step(10);
    Transform& camera = Camera::main()->transform();
    // A copy, while the camera above is a reference: this keeps the resting place as the camera
    // moves.
    Vec3 stood = camera.position();
    game().balloon->die();
    game().gameOver();
    // Well inside both the shake's 0.4 s and the quarter second before the freeze, so the camera
    // must be off its place.
    h.stepSeconds(0.1);
    EXPECT_GT((camera.position() - stood).length(), 0.001f) << "the camera shakes";
    // Reaches 0.6 s, past the freeze and the shake's end. A shake counted in game time would stop
    // at the freeze and leave the camera displaced.
    h.stepSeconds(0.5);
    EXPECT_EQ(Time::timeScale(), 0) << "the world froze meanwhile";
    EXPECT_LT((camera.position() - stood).length(), 1e-4f);
}
