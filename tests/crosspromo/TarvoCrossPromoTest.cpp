/*
 * Runs the promotion component through whole launches and checks which games become eligible, what
 * is asked of the server and what stays on the device. Where a server takes part, it is started
 * and filled before launch(), because launch() goes online or offline by its presence. settle() or
 * pumpUntil() then steps frames until the transfers and clip checks have got far enough for the
 * state to be read. The evidence is the component's own flags, the server's request counts, the
 * recorded events and the captured log lines. Tests that need no transfer hand the list text to
 * the component directly.
 */
#include "CrossPromoFixture.h"

#include "platform/core/Random.h"
#include "platform/io/Preferences.h"
#include "platform/services/FakeLinkOpener.h"
#include "platform/services/Services.h"
#include "support/LogCapture.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

namespace updraft::test {
namespace {

// One flag for each game in the order of promoGames, so one comparison checks both the length of
// the list and who is eligible: {false, true, false} also fails for a list of two games.
std::vector<bool> clips(const TarvoCrossPromo& promo) {
    std::vector<bool> available;
    for (const PromoGame& game : promo.promoGames) available.push_back(game.clipAvailable);
    return available;
}

// Reads in binary mode, so clips can be compared byte for byte. A file that cannot be opened gives
// an empty string, not an error.
std::string textOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

using CrossPromo = CrossPromoFixture;

// Only the second game can be shown: every draw that finds a game finds that one, and the
// banner shows it.
TEST_F(CrossPromo, threeGamesWithOnlyTheSecondClipOnTheDeviceAlwaysShowTheSecond) {
    // Only the clip that the record "two" names is put on the device, and with no server the other
    // two cannot arrive later.
    writeOnDevice("updraft.json", promoList({promoGame("one"), promoGame("two"), promoGame("three")}));
    putOnDevice("cometcourier/video/cometcourier_clip.mp4", "two_clip.mp4");
    TarvoCrossPromo& promo = launch();
    ASSERT_TRUE(settle());
    EXPECT_EQ(clips(promo), (std::vector<bool>{false, true, false}));

    // A fixed seed makes the 200 calls below draw the same sequence in each run, so the count of
    // hits does not vary.
    Random::seed(11);
    int found = 0;
    for (int i = 0; i < 200; ++i) {
        std::optional<PromoGameData> chosen = promo.GetPromoGame();
        // A call may answer nothing although a game is eligible, because its draws can all miss.
        // At under 2 % a call, about 3 or 4 of the 200 are expected to, and the bound below leaves
        // room for 19.
        if (!chosen) continue;
        ++found;
        EXPECT_EQ(chosen->androidBundleId, "example.two");
    }
    // Ten draws miss the one game of three with a chance of (2/3)^10, under 2 %.
    EXPECT_GT(found, 180);
    // Asked for three with one eligible, it answers one: the result is neither padded nor filled
    // with repeats.
    EXPECT_EQ(promo.GetPromoGames(3).size(), 1u);

    ASSERT_TRUE(promo.ShowSingleGame(0.1f, {-450, -100}, 10));
    // The whole list of events is compared, so this also shows that the launch and the draws above
    // recorded nothing.
    EXPECT_EQ(events, (std::vector<std::string>{"single_requested", "single_shown:example.two"}));
}

// The request is recorded before a game is found, so "single_requested" stands alone here, without
// a "single_shown" after it.
TEST_F(CrossPromo, withNoListReadNoGameIsChosenAndTheBannerStaysHidden) {
    TarvoCrossPromo& promo = launch();
    EXPECT_TRUE(promo.promoGames.empty());
    EXPECT_FALSE(promo.GetPromoGame());
    EXPECT_FALSE(promo.ShowSingleGame(0.1f, {-450, -100}, 10));
    EXPECT_EQ(events, (std::vector<std::string>{"single_requested"}));
}

// GetPromoGames keeps list order and drops random entries down to the amount.
TEST_F(CrossPromo, severalGamesAreTheEligibleOnesInListOrderAtMostTheAmount) {
    std::vector<PromoGameData> games;
    for (const char* key : {"a", "b", "c", "d", "e"}) games.push_back(promoGame(key));
    TarvoCrossPromo& promo = launch();
    promo.setUpGames(promoList(games));
    // The flags are set by hand, so no clip has to be decoded. This must follow setUpGames, which
    // makes the entries. Index 2, the game "c", is left out.
    for (size_t i : {0u, 1u, 3u, 4u}) promo.promoGames[i].clipAvailable = true;
    Random::seed(3);
    std::set<std::string> seen;
    // Three of four eligible games are chosen, so each round drops one. A game would be missing
    // from `seen` only if it were the one dropped in all forty rounds.
    for (int round = 0; round < 40; ++round) {
        std::vector<PromoGameData> chosen = promo.GetPromoGames(3);
        ASSERT_EQ(chosen.size(), 3u);
        std::vector<std::string> ids;
        // The keys were listed alphabetically, so sorted folder names mean that list order was
        // kept.
        for (const auto& game : chosen) ids.push_back(game.folderName);
        EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end())) << "list order";
        EXPECT_EQ(std::count(ids.begin(), ids.end(), "c"), 0) << "c has no clip";
        seen.insert(ids.begin(), ids.end());
    }
    EXPECT_EQ(seen.size(), 4u) << "every eligible game is sometimes among them";
    EXPECT_EQ(promo.GetPromoGames(9).size(), 4u);
}

// The first launch downloads the list, the global promotion and every file; the second, with
// no server to reach, shows the promotions from what the device kept.
TEST_F(CrossPromo, aSecondLaunchWithoutNetworkShowsThePromotionsKeptOnTheDevice) {
    startServer();
    serveBuiltGames();
    TarvoCrossPromo& first = launch();
    ASSERT_TRUE(settle());
    EXPECT_EQ(clips(first), (std::vector<bool>{true, true, true}));
    for (const char* name : {"updraft.json", "global.json", "pebblehop_clip.mp4", "pebblehop_preview.png",
                             "lanterndrift_banner.png", "cometcourier_icon.png", "cometcourier_large.png"})
        EXPECT_TRUE(isOnDevice(name)) << name;
    EXPECT_EQ(server->requestsFor("cometcourier/image/cometcourier_icon.png"), 1)
        << "a file two records name is fetched once";
    ASSERT_EQ(first.promoGames.size(), 3u);
    EXPECT_TRUE(first.promoGames[0].previewImageAvailable && first.promoGames[0].iconImageAvailable &&
                first.promoGames[0].bannerImageAvailable);

    // The server has to go before relaunch(), which then finds none and starts the component
    // offline. `first` is not used after this, since relaunch() ends that component.
    server.reset();
    // The capture begins after the first launch, so the check that nothing is "Downloading"
    // concerns the second launch alone.
    LogCapture log;
    TarvoCrossPromo& second = relaunch();
    ASSERT_TRUE(settle());
    EXPECT_TRUE(log.contains("VXP: Json exists, loading from disk"));
    EXPECT_TRUE(log.contains("VXP: video already exists, pebblehop_clip.mp4"));
    EXPECT_FALSE(log.contains("VXP: Downloading"));
    EXPECT_EQ(clips(second), (std::vector<bool>{true, true, true}));
    EXPECT_TRUE(second.ShowSingleGame(0.1f, {-450, -100}, 10));
}

TEST_F(CrossPromo, aGlobalPromotionAlreadyShownDownloadsNothing) {
    startServer();
    serveBuiltGames();
    // Stored before the launch, so the global promotion is already marked as shown when it arrives
    // and its large picture is not asked for.
    Preferences::device().setString("vxp_lastShownGlobalPromo", "Comet Courier");
    TarvoCrossPromo& promo = launch();
    ASSERT_TRUE(settle());
    ASSERT_TRUE(promo.globalPromoGame);
    EXPECT_TRUE(promo.globalPromoGame->shownToPlayer);
    EXPECT_EQ(server->requestsFor("cometcourier/image/cometcourier_large.png"), 0);
    EXPECT_FALSE(isOnDevice("cometcourier_large.png"));
    // Only the start of the event is compared, because the game's id follows the colon: an
    // announcement of any game would fail this.
    EXPECT_EQ(std::count_if(events.begin(), events.end(),
                            [](const std::string& e) { return e.starts_with("interstitial_available"); }),
              0);
}

TEST_F(CrossPromo, aNewGlobalPromotionIsDownloadedAnnouncedAndShownOnce) {
    startServer();
    serveBuiltGames();
    TarvoCrossPromo& promo = launch();
    ASSERT_TRUE(settle());
    ASSERT_TRUE(promo.globalPromoGame);
    EXPECT_TRUE(promo.globalPromoGame->largeImageAvailable);
    EXPECT_NE(std::find(events.begin(), events.end(), "interstitial_available:example.updraft.cometcourier"),
              events.end());
    // Drops what the launch recorded, so the comparison below sees only the two show calls, of
    // which the second must add nothing.
    events.clear();
    promo.ShowFullscreenPromo();
    promo.ShowFullscreenPromo();
    EXPECT_EQ(events, (std::vector<std::string>{"interstitial_shown"}));
    // This is the same key and value that the test above stores by hand, which is how "shown"
    // lasts into a later launch.
    EXPECT_EQ(Preferences::device().getString("vxp_lastShownGlobalPromo"), "Comet Courier");
}

// The text goes straight to setUpGlobal, and this test stores no last shown promotion, so the mark
// comes from the record naming this game itself.
TEST_F(CrossPromo, aGlobalPromotionOfThisGameCountsAsShown) {
    TarvoCrossPromo& promo = launch();
    ASSERT_TRUE(promo.setUpGlobal(R"({"folderName": "Up Draft", "largeImage": "self_large.png"})"));
    EXPECT_TRUE(promo.globalPromoGame->shownToPlayer);
}

// The list fails twice and answers at the third try, 30 s of real time after each failure.
TEST_F(CrossPromo, aListDownloadThatFailsTwiceIsRetriedThirtySecondsApartAndThenRead) {
    startServer();
    serveBuiltGames();
    server->failFirst("updraft/updraft.json", 2);
    LogCapture log;
    TarvoCrossPromo& promo = launch();
    // Waits for the first failure, so the 29 s below are counted from the start of the retry wait
    // and not from the launch.
    ASSERT_TRUE(pumpUntil([&] { return log.contains("VXP: Retrying json download in 30 seconds"); }));
    EXPECT_TRUE(log.contains("VXP: Json download error: 503"));
    harness.stepSeconds(29);
    EXPECT_EQ(server->requestsFor("updraft/updraft.json"), 1) << "no second try before 30 s";
    // The last second of the first wait and a whole second wait are still to be stepped through,
    // hence a limit above the default of 20.
    ASSERT_TRUE(settle(100));
    EXPECT_EQ(server->requestsFor("updraft/updraft.json"), 3);
    EXPECT_EQ(log.count("VXP: Retrying json download in 30 seconds"), 2u);
    EXPECT_EQ(clips(promo), (std::vector<bool>{true, true, true}));
    EXPECT_TRUE(isOnDevice("updraft.json"));
}

TEST_F(CrossPromo, downloadsThatKeepFailingEndAfterTwoRetries) {
    startServer();
    serveBuiltGames();
    // Five failures are more than the component uses up: the first try and two retries make three
    // requests, and the file behind the failures is never served. The other status on the global
    // list shows that giving up does not hang on 503.
    server->failFirst("updraft/updraft.json", 5);
    server->failFirst("global.json", 5, 500);
    LogCapture log;
    TarvoCrossPromo& promo = launch();
    // A download that has been given up no longer counts as left, so settle() succeeds although
    // nothing arrived.
    ASSERT_TRUE(settle(200));
    EXPECT_EQ(server->requestsFor("updraft/updraft.json"), 3);
    EXPECT_EQ(server->requestsFor("global.json"), 3);
    EXPECT_EQ(log.count("VXP: Retrying global json download in 30 seconds"), 2u);
    EXPECT_TRUE(promo.promoGames.empty());
    EXPECT_FALSE(promo.globalPromoGame);
}

TEST_F(CrossPromo, anAssetThatFailsTwiceArrivesAtTheThirdTry) {
    startServer();
    serveBuiltGames();
    // Only this clip fails; the lists and the other files are served at once, so the two retry
    // lines counted below belong to it alone.
    server->failFirst("lanterndrift/video/lanterndrift_clip.mp4", 2);
    LogCapture log;
    TarvoCrossPromo& promo = launch();
    ASSERT_TRUE(settle(100));
    EXPECT_EQ(server->requestsFor("lanterndrift/video/lanterndrift_clip.mp4"), 3);
    EXPECT_EQ(log.count("VXP: Retrying asset download in 30 seconds"), 2u);
    EXPECT_EQ(clips(promo), (std::vector<bool>{true, true, true}));
}

// While the splash is up the lists may come, but no clip or picture: those wait for the first
// screen the player can use, and a second more.
TEST_F(CrossPromo, clipsAndPicturesWaitUntilTheSplashHasMadeWayForTheFirstScreen) {
    // The scenes are empty because only their names matter here. "Boot" is loaded before launch(),
    // so the component starts with the splash already up.
    SceneManager::registerScene("Boot", [](Scene&) {});
    SceneManager::registerScene("FirstEntry", [](Scene&) {});
    harness.loadScene("Boot");
    startServer();
    serveBuiltGames();
    TarvoCrossPromo& promo = launch();
    const std::string clip = "lanterndrift/video/lanterndrift_clip.mp4";
    // Holds once the list is read with the clip not asked for. A request made too early would keep
    // the count above 0, and the wait would run out and fail.
    ASSERT_TRUE(pumpUntil([&] { return !promo.promoGames.empty() && server->requestsFor(clip) == 0; }));
    harness.stepSeconds(3);
    EXPECT_EQ(server->requestsFor(clip), 0) << "nothing but the lists during the splash";

    harness.loadScene("FirstEntry");
    // Half of the component's own constant, so the check stays inside the wait if that value
    // changes.
    harness.stepSeconds(TarvoCrossPromo::firstScreenSeconds / 2);
    EXPECT_EQ(server->requestsFor(clip), 0);
    // A download still waiting for the first screen counts as left; otherwise settle() would
    // return before the clip had been requested.
    ASSERT_TRUE(settle());
    EXPECT_EQ(server->requestsFor(clip), 1);
    EXPECT_EQ(clips(promo), (std::vector<bool>{true, true, true}));
}

// A transfer cut short never becomes a file that counts as there: the clip stays missing until
// the retry brings the whole file.
TEST_F(CrossPromo, aCutDownloadLeavesNoFileAndTheRetryBringsTheWholeOne) {
    startServer();
    serveBuiltGames();
    server->cutNext("pebblehop/video/pebblehop_clip.mp4");
    LogCapture log;
    TarvoCrossPromo& promo = launch();
    // Stops between the failed try and the retry, the only time at which a partial file or a wrong
    // flag could be seen.
    ASSERT_TRUE(pumpUntil([&] { return log.contains("VXP: Retrying asset download in 30 seconds"); }));
    EXPECT_TRUE(log.contains("VXP: Asset download error: "));
    EXPECT_FALSE(isOnDevice("pebblehop_clip.mp4"));
    // The temporary name is checked as well, so half a clip remains under neither name.
    EXPECT_FALSE(isOnDevice("pebblehop_clip.mp4.tmp"));
    EXPECT_FALSE(promo.promoGames[0].clipAvailable);
    ASSERT_TRUE(settle(100));
    EXPECT_EQ(server->requestsFor("pebblehop/video/pebblehop_clip.mp4"), 2);
    // Equal bytes show that the second request brought the whole clip and not the half that was
    // sent first.
    EXPECT_EQ(textOf(device("pebblehop_clip.mp4")), textOf(builtPromoFile("pebblehop/video/pebblehop_clip.mp4")));
    EXPECT_TRUE(promo.promoGames[0].clipAvailable);
}

// A clip that does not decode keeps its game off the banner; it is logged and removed, so the
// next launch fetches it again.
TEST_F(CrossPromo, aClipThatCannotBeDecodedMakesItsGameIneligible) {
    writeOnDevice("updraft.json", promoList({promoGame("broken"), promoGame("good")}));
    // The file is there under the right name but holds 4096 letters and no video, so presence
    // alone must not make the game eligible. No server runs, so once removed it cannot come back
    // within this launch.
    writeOnDevice("broken_clip.mp4", std::string(4096, 'x'));
    putOnDevice("pebblehop/video/pebblehop_clip.mp4", "good_clip.mp4");
    LogCapture log;
    TarvoCrossPromo& promo = launch();
    ASSERT_TRUE(settle());
    EXPECT_EQ(clips(promo), (std::vector<bool>{false, true}));
    EXPECT_TRUE(log.contains("VXP: video cannot be played, broken_clip.mp4"));
    EXPECT_FALSE(isOnDevice("broken_clip.mp4"));
    for (int i = 0; i < 20; ++i) {
        auto chosen = promo.GetPromoGame();
        // No choice is a valid answer, since the draws may all hit the ineligible game; only a
        // choice other than "good" fails.
        if (chosen) {
            EXPECT_EQ(chosen->folderName, "good");
        }
    }
}

// An answer that is not a list replaces neither the games nor the device's copy.
TEST_F(CrossPromo, aListThatCannotBeReadChangesNothing) {
    std::string kept = promoList({promoGame("kept")});
    writeOnDevice("updraft.json", kept);
    startServer();
    // The server delivers this text as an ordinary file, so the transfer succeeds and it is the
    // reading that fails.
    server->put("updraft/updraft.json", "<html>maintenance</html>");
    LogCapture log;
    TarvoCrossPromo& promo = launch();
    ASSERT_TRUE(settle());
    EXPECT_TRUE(log.contains("VXP: the promotion list cannot be read"));
    ASSERT_EQ(promo.promoGames.size(), 1u);
    EXPECT_EQ(promo.promoGames[0].gameData.folderName, "kept");
    // The kept text is unchanged byte for byte, so an answer has to prove readable before it
    // replaces the stored list.
    EXPECT_EQ(textOf(device("updraft.json")), kept);
}

// File names from the list are used only when they are plain names of the asset's kind: none
// of these is asked for, written or counted as there.
TEST_F(CrossPromo, unsafeFileNamesAreRefusedAndNothingIsFetchedOrWritten) {
    struct Case {
        std::string clip;
        const char* why;
    };
    // The first eight end in .mp4 and are refused for the shape of the name. The last two are
    // plain names and are refused for their ending, which keeps a list from naming the game's own
    // files as clips.
    const Case cases[] = {
        {"../escape.mp4", "climbs out of the data folder"},
        {"/tmp/absolute.mp4", "an absolute path"},
        {"sub/dir.mp4", "a separator"},
        {"back\\slash.mp4", "a separator on other systems"},
        {"a..b.mp4", "holds \"..\""},
        {".hidden.mp4", "a hidden file"},
        {std::string(125, 'x') + ".mp4", "129 bytes, over the limit"},
        {"line\nbreak.mp4", "a control character"},
        {"preferences.json", "the game's own file, not a clip"},
        {"DataFile.dat", "the player data, not a clip"},
    };
    startServer();
    std::vector<PromoGameData> games;
    for (const Case& c : cases) {
        // The picture names stay valid, so each of these games adds exactly one refusal, its clip.
        // The reason doubles as the bundle id to tell the records apart.
        PromoGameData game = promoGame("safe");
        game.videoClip = c.clip;
        game.androidBundleId = c.why;
        games.push_back(game);
    }
    // The reverse case: the file names are plain but the folder climbs, so the clip, preview, icon
    // and banner are all refused.
    PromoGameData climbing = promoGame("folder");
    climbing.folderName = "../api";
    games.push_back(climbing);
    server->put("updraft/updraft.json", promoList(games));
    LogCapture log;
    TarvoCrossPromo& promo = launch();
    ASSERT_TRUE(settle());
    ASSERT_EQ(promo.promoGames.size(), games.size());
    // Stops one short of the end, because the last game is the climbing folder and has no entry in
    // `cases`.
    for (size_t i = 0; i + 1 < games.size(); ++i) {
        EXPECT_FALSE(promo.promoGames[i].clipAvailable) << cases[i].why;
        EXPECT_EQ(server->requestsFor("safe/video/" + cases[i].clip), 0) << cases[i].why;
    }
    EXPECT_FALSE(promo.promoGames.back().clipAvailable);
    // With eleven games this is 11 - 1 + 4 = 14. The count is exact, so a refused valid name would
    // fail it too.
    EXPECT_EQ(log.count("refused"), games.size() - 1 + 4) << "ten clip names and the folder's four files";
    // The data folder's parent is where "../escape.mp4" would have landed.
    EXPECT_FALSE(std::filesystem::exists(harness.dataDir().path().parent_path() / "escape.mp4"));
    EXPECT_FALSE(std::filesystem::exists("/tmp/absolute.mp4"));
    EXPECT_FALSE(promo.GetPromoGame());
}

// A store page opens only as an http or https link.
TEST_F(CrossPromo, aStorePageOpensOnlyWhenItIsAWebLink) {
    struct Case {
        const char* url;
        bool opens;
    };
    const Case cases[] = {
        {"https://updraft.example/games/two/android", true},
        {"http://127.0.0.1:8787/store?id=two", true},
        {"HTTP://updraft.example/store", false},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"intent://details?id=example#Intent;end", false},
        {"market://details?id=example", false},
        {"https://", false},
        {"https:///no-host", false},
        {"https://updraft.example/with space", false},
        {"", false},
    };
    TarvoCrossPromo& promo = launch();
    auto& links = Services::current().as<FakeLinkOpener>();
    for (const Case& c : cases) {
        // One opener serves all the cases, so links opened by earlier ones would otherwise be
        // counted again.
        links.opened.clear();
        PromoGameData game = promoGame("two");
        game.androidUrl = c.url;
        // The answer and the opener must agree: a refused link returns false and also never
        // reaches the opener.
        EXPECT_EQ(promo.openStorePage(game), c.opens) << c.url;
        EXPECT_EQ(links.opened.size(), c.opens ? 1u : 0u) << c.url;
    }
}

} // namespace
} // namespace updraft::test
