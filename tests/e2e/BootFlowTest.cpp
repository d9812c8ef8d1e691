#include "GameFlow.h"

#include "platform/services/StubProgram.h"

#include <set>

namespace updraft::test {
namespace {

class BootFlow : public GameFlow {};

// A fresh install meets the first entry and the tutorial once; the server then holds the
// account and its name, and after a run the backup and the score; the next launch and a new
// install with the same identity go straight to the game, the new one with the account back.
TEST_F(BootFlow, aPlayerJoinsOnceAndIsKnownEverAfter) {
    Device phone = device("phone", "e2e-pilot");
    Finished first = play(phone, firstEntryScript("Ann Lee") + "+1 quit\n");
    ASSERT_EQ(first.status, 0) << first.output;
    ASSERT_EQ(scenesOf(first.output), (std::vector<std::string>{"Boot", "FirstEntry", "Tutorial", "Game3"}));
    std::string token = phone.preference("playerToken");
    ASSERT_FALSE(token.empty());
    EXPECT_EQ(post("/api/v1/user/profile", {}, token)["data"]["name"], "Ann Lee");
    EXPECT_EQ(phone.preference("Platform_id"), "e2e-pilot");

    // Gems from earlier play, so that the restore below has something to bring back.
    phone.setGems(77);
    Finished second = play(phone, std::string("wait scene Game3\n") + oneRunScript + "+1 quit\n");
    EXPECT_EQ(scenesOf(second.output), (std::vector<std::string>{"Boot", "Game3"}));
    EXPECT_GT(phone.bestScore(), 0) << "a run was played";
    json backup = get("/api/v1/user/progress", token);
    ASSERT_EQ(backup["result"], "success") << backup.dump();
    EXPECT_EQ(json::parse(backup["progress"].get<std::string>()), phone.record());
    json rows = worldBoard(token);
    ASSERT_TRUE(rows.is_array()) << rows.dump();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["name"], "Ann Lee");
    EXPECT_EQ(rows[0]["score"], std::to_string(phone.bestScore()));

    // The same game-services account on a new phone: on the desktop its key file moves along,
    // as a phone's account goes with its owner, so the server's pinned key still matches.
    Device newPhone = device("new-phone", "e2e-pilot");
    std::filesystem::create_directories(newPhone.folder);
    std::filesystem::copy_file(phone.folder / "identity.json", newPhone.folder / "identity.json");
    // The restored gems show on the new phone's menu.
    Finished restored =
        play(newPhone, "wait scene Game3\nwait text \"" + std::to_string(phone.gems()) + "\"\n+1 quit\n");
    EXPECT_EQ(scenesOf(restored.output), (std::vector<std::string>{"Boot", "Game3"})) << "no first entry";
    EXPECT_FALSE(newPhone.preference("playerToken").empty());
    EXPECT_EQ(newPhone.preference("name"), "Ann Lee");
    EXPECT_GE(newPhone.gems(), 77);
    EXPECT_EQ(newPhone.record(), phone.record()) << "the gems and cosmetics came back";
}

// Without the server a returning player still plays, and the first backup once the server is
// back carries what changed meanwhile.
TEST_F(BootFlow, withTheServerDownTheGameStillPlaysAndCatchesUpLater) {
    if (!server) GTEST_SKIP() << "skipped: the backend given in UPDRAFT_E2E_BACKEND_PORT is not this test's to stop";
    Device phone = device("offline-phone", "");
    Finished joined = play(phone, firstEntryScript("Ann Lee") + "+1 quit\n");
    ASSERT_EQ(joined.status, 0) << joined.output;
    ASSERT_EQ(scenesOf(joined.output), (std::vector<std::string>{"Boot", "FirstEntry", "Tutorial", "Game3"}));
    std::string token = phone.preference("playerToken");
    ASSERT_FALSE(token.empty());

    server->stop();
    phone.setGems(50); // gems the server has not seen
    const std::string run = std::string("wait scene Game3\n") + oneRunScript + "+1 quit\n";
    Finished offline = play(phone, run);
    server = std::make_unique<ServerProgram>(folder->path() / "server.sqlite", port);
    ASSERT_EQ(offline.status, 0) << offline.output;
    EXPECT_EQ(scenesOf(offline.output), (std::vector<std::string>{"Boot", "Game3"}));
    EXPECT_GT(phone.bestScore(), 0) << "the run was played";

    Finished back = play(phone, run);
    EXPECT_EQ(back.status, 0);
    json backup = get("/api/v1/user/progress", token);
    ASSERT_EQ(backup["result"], "success") << backup.dump();
    EXPECT_EQ(json::parse(backup["progress"].get<std::string>()), phone.record());
    EXPECT_GE(phone.gems(), 50);
}

// The day's wheel, met as the game scene opens on a new day: SPIN, then COLLECT once it has
// stopped. The prize is in the balance the menu shows and in the backup on the server.
constexpr const char* spinTheWheel = R"(wait scene Game3
tap "SPIN"
tap "COLLECT" timeout 60
wait no text "COLLECT"
+1 print
+1 quit
)";

TEST_F(BootFlow, aNewDaysWheelPaysIntoTheBalanceShownAndTheBackup) {
    Device phone = device("wheel-phone", "e2e-wheel");
    ASSERT_EQ(play(phone, firstEntryScript("Ann Lee") + "+1 quit\n").status, 0);
    std::string token = phone.preference("playerToken");
    ASSERT_FALSE(token.empty());
    phone.setGems(100);
    phone.setRecordField("dailyRewardDate", "1/1/2020");

    Finished spun = play(phone, spinTheWheel);
    ASSERT_EQ(spun.status, 0) << spun.output;
    EXPECT_TRUE(phone.gems() > 100 || phone.multiplier() > 1)
        << "the prize is gems or the day's multiplier: " << phone.gems() << " gems, x" << phone.multiplier();
    EXPECT_NE(phone.record().value("dailyRewardDate", ""), "1/1/2020") << "today's wheel is seen";
    std::vector<std::string> screens = screensOf(spun.output);
    ASSERT_EQ(screens.size(), 1u) << spun.output;
    EXPECT_NE(screens[0].find("\"UPDRAFT\", \"" + std::to_string(phone.gems()) + "\""), std::string::npos)
        << "the menu's balance under the title shows " << phone.gems() << ": " << screens[0];
    json backup = get("/api/v1/user/progress", token);
    ASSERT_EQ(backup["result"], "success") << backup.dump();
    EXPECT_EQ(json::parse(backup["progress"].get<std::string>()), phone.record()) << "the prize is backed up";
}

// After a run, the ranks tab (online) shows the board with the player's row: their place,
// name and best score, as the server holds them.
TEST_F(BootFlow, theRanksTabShowsThePlayersRowAfterARun) {
    Device phone = device("ranks-phone", "e2e-ranks");
    ASSERT_EQ(play(phone, firstEntryScript("Rae Kim") + "+1 quit\n").status, 0);
    Finished ran = play(phone, std::string("wait scene Game3\n") + oneRunScript +
                                   "tap \"HOME\"\n"
                                   "tap \"RANKS\"\n"
                                   "wait text \"LEADERBOARD\"\n"
                                   "wait text \"Rae Kim\"\n"
                                   "+1 print\n"
                                   "+1 quit\n");
    ASSERT_EQ(ran.status, 0) << ran.output;
    ASSERT_GT(phone.bestScore(), 0);
    std::vector<std::string> screens = screensOf(ran.output);
    ASSERT_EQ(screens.size(), 1u) << ran.output;
    EXPECT_NE(screens[0].find("\"Rae Kim\", \"" + std::to_string(phone.bestScore()) + "\""), std::string::npos)
        << "the row's name and best score: " << screens[0];
    EXPECT_NE(phone.log().find("leaderboard: "), std::string::npos) << "the board was shown";
    EXPECT_EQ(phone.log().find("the player's own not among them"), std::string::npos);
    EXPECT_NE(phone.log().find("the player's own #"), std::string::npos) << phone.log();
}

// A fresh install fetches the promotion from the local server while the player joins; the next
// launch's menu shows the banner with its clip, and a tap opens the game's store page through
// the desktop's link opener (a stub xdg-open first on PATH records it).
TEST_F(BootFlow, aFreshInstallFetchesThePromotionAndTheMenusBannerOpensTheGamesPage) {
    Device phone = device("promo-phone", "e2e-promo");
    TempDir bin;
    StubProgram opener(bin.path(), "xdg-open");
    std::map<std::string, std::string> environment{
        {"UPDRAFT_PROMO_URL", url() + "/promo/"},
        {"PATH", bin.path().string() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "")}};
    Finished first = play(phone, firstEntryScript("Ann Lee") + "+1 quit\n", {}, environment);
    ASSERT_EQ(first.status, 0) << first.output;
    ASSERT_EQ(scenesOf(first.output).back(), "Game3");
    for (const char* name :
         {"updraft.json", "global.json", "pebblehop_clip.mp4", "cometcourier_clip.mp4", "lanterndrift_clip.mp4",
          "pebblehop_preview.png", "cometcourier_icon.png", "lanterndrift_banner.png", "cometcourier_large.png"})
        EXPECT_TRUE(std::filesystem::exists(phone.folder / name)) << name;

    // The day's wheel took the first menu; the second shows the banner, and a tap on it opens
    // the page. The run goes on past frame 540, the picture's.
    constexpr const char* tapBanner = R"(wait scene Game3
wait object "SingleGame"
tap object "SingleGame/Card"
+600 quit
)";
    std::filesystem::path picture = phone.folder.string() + "-banner.png";
    Finished second = play(phone, tapBanner, {"--screenshot-at", "540:" + picture.string()}, environment);
    ASSERT_EQ(second.status, 0) << second.output;
    EXPECT_EQ(scenesOf(second.output), (std::vector<std::string>{"Boot", "Game3"}));
    EXPECT_TRUE(std::filesystem::exists(picture));
    auto calls = opener.calls();
    ASSERT_FALSE(calls.empty()) << readFile(phone.folder / "updraft.log");
    const std::set<std::string> pages{"https://updraft.example/games/pebble-hop/android",
                                      "https://updraft.example/games/comet-courier/android",
                                      "https://updraft.example/games/lantern-drift/android"};
    for (const auto& call : calls) {
        ASSERT_EQ(call.size(), 1u);
        EXPECT_TRUE(pages.count(call[0])) << call[0];
    }
    std::string events = readFile(phone.folder / "analytics.jsonl");
    EXPECT_NE(events.find("crosspromo_single_shown"), std::string::npos);
    EXPECT_NE(events.find("crosspromo_single_clicked"), std::string::npos);
    std::string log = readFile(phone.folder / "updraft.log");
    EXPECT_NE(log.find("VXP: video already exists"), std::string::npos) << "the second launch downloads nothing new";
}

} // namespace
} // namespace updraft::test
