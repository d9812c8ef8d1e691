/*
 * Boots a Splash component and checks how it turns the server's configuration into the advert
 * pacing on VeloraGame, and when it hands over to the sign-in. One fixture runs against a live
 * server, in some tests through a LateRelay that holds the answer back until release(); the other
 * is offline and checks what start-up writes to the preferences, the frame pacing and the player
 * file. Results travel through process-wide singletons, so a test sets those up before it adds the
 * splash and steps the frame in which the start-up runs. The configuration parser is also tested
 * directly, without an engine.
 */
#include "boot/Splash.h"

#include "LateRelay.h"

#include "backend/ClientHarness.h"
#include "boot/SocialAuth.h"
#include "boot/SplashProgress.h"
#include "boot/VeloraGame.h"
#include "platform/core/FramePacing.h"
#include "platform/core/Settings.h"
#include "platform/io/Preferences.h"
#include "platform/services/FakeNetworkReachability.h"
#include "platform/services/Services.h"
#include "platform/ui/Image.h"
#include "player/DataManager.h"
#include "server/ServerFixture.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace updraft::test {
namespace {

// The four pacing values compared as one. The member order is also the order of the braces in the
// expected values: {5, 0, 2, 10} means showAds 5, time 0, non-skippable 2, skippable 10.
struct Pacing {
    int32_t showAds, timeSeconds, nonSkippable, skippable;
    bool operator==(const Pacing&) const = default;
};

Pacing pacingOf(const VeloraGame& game) {
    return {game.showAds, game.show_ads_time_seconds, game.show_ads_non_skippable, game.show_ads_skippable};
}

// GoogleTest finds this printer by argument-dependent lookup, so it has to stay in the namespace
// of Pacing. Without it a failed comparison would print the struct as raw bytes.
void PrintTo(const Pacing& p, std::ostream* out) {
    *out << "{" << p.showAds << ", " << p.timeSeconds << ", " << p.nonSkippable << ", " << p.skippable << "}";
}

// The splash ends in the sign-in, which may load "Game3"; these tests stay in their own scene.
void holdTheGameScene() { VeloraGame::instance().isGameLoading = true; }

// The splash alone in a test scene, booting against a real updraft-server.
class SplashAgainstServer : public ::testing::Test {
protected:
    // Declared first so that it outlives the client, whose kept-alive connections end first.
    server::test::ServerFixture backend;
    // Empty until a test wants to hold an answer back. Its place in the declaration order means it
    // is destroyed after the harness with its client, but before the backend whose port it was
    // given.
    std::optional<LateRelay> relay;
    EngineHarness harness;
    LogCapture log;

    void SetUp() override {
        // This needs the singleton, which lives on a game object, so it runs here, once the
        // harness member has been built.
        holdTheGameScene();
        // The splash stays in this scene whatever the sign-in decides (other tests of this
        // process may have registered the first entry).
        SocialAuth::create().firstEntryScene = "";
        // The client signs its requests with the real time and the key in "enc_str", so the
        // server's clock and the client's key are both matched before the first request goes out.
        backend.clock = std::time(nullptr);
        pointAt(backend.url());
        Settings::instance().set("enc_str", server::test::testSigningKey);
    }
    // The setting is a base address ending in a slash, which the urls passed in do not have. It
    // has to be set before the splash's first frame, when the request is made.
    static void pointAt(const std::string& url) { Settings::instance().set("backend_url", url + "/"); }
    // The scene's splash; its start-up runs in the next frame.
    Splash& bootSplash() { return harness.object("Splash").addComponent<Splash>(); }
    // Boots and waits for the configuration step to end (answer, failure or timeout).
    Splash& bootAndWait() {
        Splash& splash = bootSplash();
        harness.step();
        // The outcome of the pump is not reported to the caller, so a test that depends on the
        // hand-over checks hasStartedSignIn() itself.
        pumpUntil(harness, [&] { return splash.hasStartedSignIn(); });
        return splash;
    }
};

TEST_F(SplashAgainstServer, configurationValuesSetThePacingOrFallBack) {
    struct Case {
        const char* why;
        std::vector<std::pair<const char*, const char*>> entries;
        Pacing expected;
    };
    // Expected values build on the starting values set in the loop, {0, 0, 2, 10}. A whole number
    // from zero up is taken, a negative one is replaced by the fallback from {5, 120, 2, 10}, and
    // text that cannot be read as a 32-bit whole number changes nothing. So "-3" for show_ads
    // alone gives {5, 0, 2, 10}: 5 is the fallback, while the time stays at its starting 0.
    const Case cases[] = {
        {"every key, whole numbers: all taken",
         {{"show_ads", "3"},
          {"show_ads_time_seconds", "90"},
          {"show_ads_non_skippable", "4"},
          {"show_ads_skippable", "8"}},
         {3, 90, 4, 8}},
        {"a negative show_ads takes its fallback; the others keep their defaults", {{"show_ads", "-3"}}, {5, 0, 2, 10}},
        {"every key negative: every fallback",
         {{"show_ads", "-1"},
          {"show_ads_time_seconds", "-1"},
          {"show_ads_non_skippable", "-9"},
          {"show_ads_skippable", "-2"}},
         {5, 120, 2, 10}},
        {"an empty value leaves its field", {{"show_ads_time_seconds", ""}, {"show_ads", "2"}}, {2, 0, 2, 10}},
        {"a value that is not a number leaves its field", {{"show_ads_time_seconds", "abc"}}, {0, 0, 2, 10}},
        {"a number with trailing text or a fraction is not a whole number",
         {{"show_ads", "4x"}, {"show_ads_skippable", "2.5"}},
         {0, 0, 2, 10}},
        {"a number beyond 32 bits is not taken", {{"show_ads", "99999999999"}}, {0, 0, 2, 10}},
        {"zero switches a rule off and is taken as it is",
         {{"show_ads", "0"}, {"show_ads_skippable", "0"}},
         {0, 0, 2, 0}},
        {"unknown keys are ignored", {{"show_banner", "1"}}, {0, 0, 2, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The cases share one server, so keys of the previous case are removed first; otherwise an
        // earlier show_ads would still be sent in a case that leaves it out.
        for (const auto& entry : backend.store().config()) backend.store().removeConfig(entry.key);
        for (const auto& [key, value] : c.entries) backend.store().setConfig(key, value);
        VeloraGame& game = VeloraGame::instance();
        // The game singleton outlives each splash. Without this reset, a case that expects a field
        // to be left alone would see the value taken in the case before.
        game.showAds = 0;
        game.show_ads_time_seconds = 0;
        game.show_ads_non_skippable = 2;
        game.show_ads_skippable = 10;
        // Cleared so that the "Got Config" checked below comes from this boot and not from an
        // earlier case.
        log.clear();

        Splash& splash = bootAndWait();
        EXPECT_TRUE(splash.hasStartedSignIn());
        EXPECT_TRUE(SocialAuth::Instance && SocialAuth::Instance->isInitialized);
        EXPECT_TRUE(log.contains("Got Config"));
        EXPECT_FALSE(splash.checkForTimeout);
        EXPECT_EQ(pacingOf(game), c.expected);
        destroy(splash.gameObject());
        harness.step();
    }
}

TEST_F(SplashAgainstServer, anAnswerAfterTheTimeoutIsNeverDelivered) {
    backend.store().setConfig("show_ads", "7");
    relay.emplace(backend.port());
    pointAt(relay->url());
    Splash& splash = bootSplash();
    harness.step();
    // Waits until the request has reached the relay, so that what follows tests an answer that is
    // outstanding and not a request that was never sent.
    ASSERT_TRUE(pumpUntil(harness, [&] { return relay->received() == 1; }));

    // 7 s of frames at 1/60 s: the last frame before the limit still waits.
    // Both sides of 7 s of frames' time, from however long the request took to go out.
    auto framesLeft = static_cast<int>(std::ceil((splash.timeoutSeconds - splash.timer) * 60));
    // With a timeout of 7 s and a timer at 0.5 s, framesLeft is 6.5 * 60 = 390. After 388 frames
    // the timer stands near 6.97 s and the splash still waits; four more bring it to about 7.03 s.
    // The two frames of margin on each side absorb rounding in the summed frame times.
    harness.step(framesLeft - 2);
    EXPECT_FALSE(splash.hasStartedSignIn());
    EXPECT_TRUE(splash.checkForTimeout);
    harness.step(4);
    EXPECT_TRUE(splash.hasStartedSignIn());
    EXPECT_TRUE(log.contains("did not get config : timeout"));
    EXPECT_FALSE(splash.checkForTimeout);
    EXPECT_EQ(splash.currentItem, nullptr);

    // The server answers now; the boot has gone on and the answer is dropped.
    relay->release();
    pumpUntilIdle(harness);
    // Extra frames after the network is idle give a wrongly kept callback the chance to run before
    // its absence is checked.
    harness.step(10);
    EXPECT_FALSE(log.contains("Got Config"));
    EXPECT_EQ(VeloraGame::instance().showAds, 0);
    // Exactly one failure line: the dropped answer must not report a second failure after the
    // timeout.
    EXPECT_EQ(log.count("did not get config"), 1u);
}

TEST_F(SplashAgainstServer, theLoadingBarShowsAtOnceKeepsMovingWhileWaitingAndFillsAtTheHandOver) {
    // This relay is never released, so the bar is watched through the whole wait and the hand-over
    // comes from the timeout.
    relay.emplace(backend.port());
    pointAt(relay->url());
    Splash& splash = bootSplash();
    auto& fill = harness.object("Fill").addComponent<Image>();
    fill.type = Image::Type::Filled;
    auto& progress = splash.gameObject().addComponent<SplashProgress>();
    // Both pointers are set before the first step, because the components start in that frame.
    progress.splash = &splash;
    progress.fill = &fill;
    harness.step();
    EXPECT_GE(fill.fillAmount, progress.startFill);
    float previous = fill.fillAmount;
    // Six rounds of 60 frames cover six of the seven seconds. The bar has to rise in every one of
    // them, yet stay at or below waitingFill, which leaves visible room for the hand-over; the
    // 0.001 only allows for rounding.
    for (int second = 1; second < 7; ++second) {
        harness.step(60);
        SCOPED_TRACE(second);
        EXPECT_GT(fill.fillAmount, previous);
        EXPECT_LT(fill.fillAmount, progress.waitingFill + 0.001f);
        previous = fill.fillAmount;
    }
    // Together with the frames above this makes 1 + 360 + 90 = 451, about half a second beyond the
    // 420 frames of the timeout, which is the time the bar gets to fill up.
    harness.step(90); // past the timeout
    EXPECT_TRUE(splash.hasStartedSignIn());
    EXPECT_GT(fill.fillAmount, 0.99f);
}

TEST_F(SplashAgainstServer, aLateAnswerWithinTheTimeoutIsTaken) {
    backend.store().setConfig("show_ads", "7");
    relay.emplace(backend.port());
    pointAt(relay->url());
    Splash& splash = bootSplash();
    harness.step();
    ASSERT_TRUE(pumpUntil(harness, [&] { return relay->received() == 1; }));
    // Five of the seven seconds are used up before the release, so about two seconds of frame time
    // remain for the answer to arrive.
    harness.step(300); // five seconds
    relay->release();
    ASSERT_TRUE(pumpUntil(harness, [&] { return splash.hasStartedSignIn(); }));
    EXPECT_TRUE(log.contains("Got Config"));
    EXPECT_EQ(VeloraGame::instance().showAds, 7);
    EXPECT_FALSE(log.contains("did not get config"));
}

TEST_F(SplashAgainstServer, withoutNetworkNothingIsAskedAndTheBootGoesOnAtOnce) {
    backend.store().setConfig("show_ads", "7");
    relay.emplace(backend.port());
    pointAt(relay->url());
    // Set before the splash is added, since its first frame decides whether to ask the server at
    // all.
    Services::current().as<FakeNetworkReachability>().current = Reachability::None;
    Splash& splash = bootSplash();
    harness.step();
    EXPECT_TRUE(splash.hasStartedSignIn());
    EXPECT_TRUE(SocialAuth::Instance && SocialAuth::Instance->isInitialized);
    // Being offline is logged with the same text as a real timeout, although no time is spent
    // waiting.
    EXPECT_TRUE(log.contains("did not get config : timeout"));
    EXPECT_FALSE(splash.checkForTimeout);
    // Half a second of frames in which a stray request would show up at the relay. The server
    // holds a show_ads of 7, so the 0 below also shows that no configuration came through.
    harness.step(30);
    EXPECT_EQ(relay->received(), 0);
    EXPECT_EQ(VeloraGame::instance().showAds, 0);
}

TEST_F(SplashAgainstServer, aServerThatIsDownEndsTheWaitWithItsError) {
    pointAt("http://127.0.0.1:9");
    Splash& splash = bootAndWait();
    EXPECT_TRUE(splash.hasStartedSignIn());
    // This text is also the beginning of the timeout message, so only the next check tells a
    // refused connection from an expired wait.
    EXPECT_TRUE(log.contains("did not get config : "));
    EXPECT_FALSE(log.contains("did not get config : timeout"));
}

// The start-up's own steps, without a server (the fake reachability says offline).
class SplashStartUp : public ::testing::Test {
protected:
    EngineHarness harness;
    LogCapture log;

    void SetUp() override {
        holdTheGameScene();
        Services::current().as<FakeNetworkReachability>().current = Reachability::None;
    }
    Splash& boot() {
        Splash& splash = harness.object("Splash").addComponent<Splash>();
        // One frame is enough here: offline, the configuration step ends in the frame in which it
        // starts.
        harness.step();
        return splash;
    }
};

TEST_F(SplashStartUp, theFirstLaunchWritesTheDefaultFileAndHoldsItsBackupForAnAccount) {
    Preferences& prefs = Preferences::device();
    ASSERT_FALSE(prefs.hasKey("DB1"));
    boot();
    // The default of -1 tells a stored 0 from a missing key.
    EXPECT_EQ(prefs.getInt("DB1", -1), 0);
    EXPECT_TRUE(prefs.hasKey("DB1"));
    PlayerData written = DataManager::Deserialize();
    EXPECT_EQ(written, PlayerData::defaultRecord());
    EXPECT_TRUE(written.skinOwned.contains("MainSkin"));
    EXPECT_EQ(VeloraGame::instance().progressBackupsRequested(), 1);
    EXPECT_TRUE(log.contains("progress backup not sent: no player token yet"));
    EXPECT_TRUE(VeloraGame::instance().isBackupHeld());
}

TEST_F(SplashStartUp, aLaterLaunchLeavesTheFileAloneAndAsksForNoBackup) {
    Preferences& prefs = Preferences::device();
    prefs.setInt("DB1", 0);
    PlayerData mine = PlayerData::defaultRecord();
    // An amount unlike the default record's, so that a start-up that rewrote the file would fail
    // the comparison below.
    mine.currency = 431;
    DataManager::Serialize(mine);
    boot();
    EXPECT_EQ(DataManager::Deserialize(), mine);
    EXPECT_EQ(VeloraGame::instance().progressBackupsRequested(), 0);
}

TEST_F(SplashStartUp, everyLaunchResetsTheCountersAndThePacing) {
    Preferences& prefs = Preferences::device();
    // Every value starts out different from the one expected after the boot, so a step that was
    // skipped cannot pass unnoticed.
    prefs.setInt("restart", 1);
    prefs.setInt("adCount", 4);
    FramePacing::setTargetFrameRate(0);
    FramePacing::setVSync(true);
    Splash& splash = harness.object("Splash").addComponent<Splash>();
    splash.performInitializationInSequence = true;
    harness.step();
    EXPECT_EQ(prefs.getInt("restart", -1), 0);
    EXPECT_EQ(prefs.getInt("adCount", -1), 1);
    EXPECT_EQ(FramePacing::targetFrameRate(), 60);
    EXPECT_FALSE(FramePacing::vSync());
    EXPECT_TRUE(VeloraGame::instance().performInitializationInSequence);
    // Put back so that in-sequence mode, which keeps the game scene from loading, does not carry
    // over to another test.
    VeloraGame::instance().performInitializationInSequence = false;
}

TEST(SplashConfig, aLaterEntryReplacesAnEarlierOneAndNoDataIsAnEmptyMap) {
    ConfigResponse answer;
    EXPECT_TRUE(Splash::parseConfig(answer).empty());
    answer.data = std::vector<ConfigData>{{"show_ads", "1"}, {"show_ads_skippable", "4"}, {"show_ads", "6"}};
    auto config = Splash::parseConfig(answer);
    // Three entries with two distinct keys leave two in the map, and show_ads goes from "1" to
    // "6". The size is checked first because operator[] would insert a missing key.
    EXPECT_EQ(config.size(), 2u);
    EXPECT_EQ(config["show_ads"], "6");
}

} // namespace
} // namespace updraft::test
