#include "GameFlow.h"

#include "boot/LateRelay.h"
#include "platform/services/StubProgram.h"

#include <algorithm>
#include <atomic>

namespace updraft::test {
namespace {

// The flows a player meets, each from a fresh data folder through the real game's screens
// against the real server, by what the screen shows.
class PlayerFlow : public GameFlow {
protected:
    // A player who has joined (first entry and tutorial done, the day's wheel collected), so
    // that the next launch opens the game scene on its menu.
    Device joined(const std::string& folderName, const std::string& name, bool signedIn = true) {
        Device phone = device(folderName, signedIn ? "e2e-" + folderName : "");
        Finished first = play(phone, firstEntryScript(name) + collectTheWheel + "+1 quit\n");
        EXPECT_EQ(first.status, 0) << first.output;
        return phone;
    }
    static constexpr const char* collectTheWheel = R"(tap "SPIN"
tap "COLLECT" timeout 60
wait no text "COLLECT"
)";
};

// The lines of the device's analytics file from `service` of `event`.
std::vector<json> eventsOf(const Device& phone, const std::string& service, const std::string& event) {
    std::vector<json> found;
    std::ifstream in(phone.folder / "analytics.jsonl");
    for (std::string line; std::getline(in, line);) {
        json record = json::parse(line, nullptr, false);
        if (record.is_object() && record.value("service", "") == service && record.value("event", "") == event)
            found.push_back(record);
    }
    return found;
}

// A new player's first session, the whole way in one launch: the privacy toggle, the name, the
// tutorial, the menu with the day's wheel, a run by pointer; the server then holds the name and
// the run's score on its board.
TEST_F(PlayerFlow, aNewPlayerJoinsAndTheFirstRunsScoreReachesTheServer) {
    Device phone = device("first-phone", "e2e-first");
    Finished first = play(phone, firstEntryScript("Lee Ann") + collectTheWheel + oneRunScript + "+1 quit\n");
    ASSERT_EQ(first.status, 0) << first.output;
    EXPECT_EQ(scenesOf(first.output), (std::vector<std::string>{"Boot", "FirstEntry", "Tutorial", "Game3"}));
    std::string token = phone.preference("playerToken");
    ASSERT_FALSE(token.empty());
    EXPECT_EQ(post("/api/v1/user/profile", {}, token)["data"]["name"], "Lee Ann");
    ASSERT_GT(phone.bestScore(), 0) << "a run was played";
    json rows = worldBoard(token);
    ASSERT_TRUE(rows.is_array()) << rows.dump();
    auto row = std::find_if(rows.begin(), rows.end(), [](const json& each) { return each["name"] == "Lee Ann"; });
    ASSERT_NE(row, rows.end()) << rows.dump();
    EXPECT_EQ((*row)["score"], std::to_string(phone.bestScore()));
}

// A run ends, the player watches the rewarded house video to its end and continues: the run
// goes on from its score (in the game scene loaded again) until it ends once more.
TEST_F(PlayerFlow, aVideoRevivesTheRunAndItGoesOn) {
    Device phone = joined("revive-phone", "Ada Sky");
    Finished played = play(phone, std::string("wait scene Game3\n") + oneRunScript +
                                      "tap \"WATCH AD\"\n"
                                      "# the house video pays after its 15 s\n"
                                      "wait text \"Reward earned!\" timeout 90\n"
                                      "tap \"Continue\"\n"
                                      "wait no text \"GAME OVER\"\n"
                                      "+1 print\n"
                                      "+20 press 540 900\n"
                                      "wait text \"GAME OVER\" timeout 90\n"
                                      "+1 release\n"
                                      "+1 quit\n");
    ASSERT_EQ(played.status, 0) << played.output;
    EXPECT_EQ(scenesOf(played.output), (std::vector<std::string>{"Boot", "Game3", "Game3"}));
    std::vector<std::string> screens = screensOf(played.output);
    ASSERT_EQ(screens.size(), 1u) << played.output;
    EXPECT_EQ(screens[0].find("Reward earned!"), std::string::npos) << "the video is gone: " << screens[0];
    std::vector<json> ends = eventsOf(phone, "engine", "gameOver");
    ASSERT_EQ(ends.size(), 2u) << "the run and its revival each ended";
    int firstScore = std::stoi(ends[0]["values"]["score"].get<std::string>());
    int secondScore = std::stoi(ends[1]["values"]["score"].get<std::string>());
    EXPECT_GT(firstScore, 0);
    EXPECT_GT(secondScore, firstScore) << "the revived run went on from the first one's score";
    EXPECT_FALSE(eventsOf(phone, "events", "ad_reward_granted").empty());
}

// A purchase in the store: the balance drops by the price in the store, on the menu once the
// store is closed, and the next run's gem counter starts from nothing.
TEST_F(PlayerFlow, aPurchasesBalanceShowsOnEveryScreen) {
    Device phone = joined("store-phone", "Sam Buy");
    phone.setGems(150);
    Finished bought = play(phone, R"(wait scene Game3
wait text "Hold to rise, let go to sink"
tap object "ShopButton"
wait text "STORE"
tap "100"
wait text "Unlock this look?"
tap "BUY"
wait no text "Unlock this look?"
+30 print
tap "X"
wait no text "STORE"
+30 print
tap object "StartButton"
+30 print
+1 quit
)");
    ASSERT_EQ(bought.status, 0) << bought.output;
    EXPECT_EQ(phone.gems(), 50);
    std::vector<std::string> screens = screensOf(bought.output);
    ASSERT_EQ(screens.size(), 3u) << bought.output;
    EXPECT_NE(screens[0].find("\"STORE\", \"50\""), std::string::npos) << "the store's balance: " << screens[0];
    EXPECT_NE(screens[1].find("\"UPDRAFT\", \"50\""), std::string::npos) << "the menu's balance: " << screens[1];
    EXPECT_EQ(screens[2].find("\"50\""), std::string::npos) << "the run counts its own gems from 0: " << screens[2];
    // One backup for the purchase, which the server takes (a second, identical one would be
    // refused as a replay).
    EXPECT_EQ(phone.log().find("progress backup failed"), std::string::npos) << phone.log();
    json backup = get("/api/v1/user/progress", phone.preference("playerToken"));
    EXPECT_EQ(json::parse(backup.value("progress", "{}")), phone.record());
}

// The server, except that while `failing` is set it answers the progress download with 503,
// as a server in trouble would.
struct ProgressOutage {
    std::atomic<bool> failing{true};
    LateRelay relay;

    explicit ProgressOutage(int serverPort)
        : relay(serverPort, [this](const httplib::Request& request, std::string&, httplib::Response& answer) {
              if (!failing || request.method != "GET" || request.path != "/api/v1/user/progress") return false;
              answer.status = 503;
              answer.set_content(R"({"result":"fail","message":"unavailable"})", "application/json");
              return true;
          }) {
        relay.release();
    }
    std::string url() const { return relay.url(); }
};

// A new install finds its account but the server cannot give its progress back; the player
// plays on meanwhile. When the progress comes, launches later, it keeps what was earned since.
TEST_F(PlayerFlow, aRestoreThatComesLaunchesLaterKeepsWhatWasEarnedMeanwhile) {
    Device phone = joined("restore-phone", "Rea Store");
    phone.setGems(900);
    phone.setRecordField("trailOwned", json::array({"MainTrail", "RainTrail"}));
    ASSERT_EQ(play(phone, std::string("wait scene Game3\n") + oneRunScript + "+1 quit\n").status, 0);
    const json onServer = phone.record();
    json backup = get("/api/v1/user/progress", phone.preference("playerToken"));
    ASSERT_EQ(json::parse(backup.value("progress", "{}")), onServer) << backup.dump();

    ProgressOutage outage(port);
    Device newPhone = device("restore-new-phone", "");
    newPhone.signInAs(phone);
    Finished first = play(newPhone, "wait scene Game3\n+120 quit\n", {}, {{"UPDRAFT_BACKEND_URL", outage.url()}});
    ASSERT_EQ(first.status, 0) << first.output;
    EXPECT_EQ(scenesOf(first.output), (std::vector<std::string>{"Boot", "Game3"})) << "the account was found";
    EXPECT_NE(newPhone.log().find("progress restore failed"), std::string::npos) << newPhone.log();
    // What the player earned and bought on the new phone while the restore waited.
    newPhone.setGems(newPhone.gems() + 150);
    newPhone.setRecordField("skinOwned", json::array({"MainSkin", "Cloud"}));

    outage.failing = false;
    Finished later =
        play(newPhone, std::string("wait scene Game3\n+60 quit\n"), {}, {{"UPDRAFT_BACKEND_URL", outage.url()}});
    ASSERT_EQ(later.status, 0) << later.output;
    json now = newPhone.record();
    EXPECT_GE(now.value("currency", 0), onServer.value("currency", 0) + 150) << now.dump();
    EXPECT_EQ(now["skinOwned"], json::array({"MainSkin", "Cloud"})) << "the skin bought meanwhile";
    EXPECT_EQ(now["trailOwned"], onServer["trailOwned"]) << "the server's trail";
    json joinedBackup = get("/api/v1/user/progress", newPhone.preference("playerToken"));
    EXPECT_EQ(json::parse(joinedBackup.value("progress", "{}")), now) << "and the server has both";
}

// The promotion's clips play from a data folder given as a relative path.
TEST_F(PlayerFlow, thePromotionsClipsPlayFromARelativeDataFolder) {
    Device phone = device("relative-phone", "");
    std::filesystem::create_directories(phone.folder);
    const std::filesystem::path promo = UPDRAFT_PROMO_DIR;
    std::filesystem::copy_file(promo / "updraft" / "updraft.json", phone.folder / "updraft.json");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(promo))
        if (entry.is_regular_file() && entry.path().parent_path().filename() != "updraft")
            std::filesystem::copy_file(entry.path(), phone.folder / entry.path().filename(),
                                       std::filesystem::copy_options::overwrite_existing);
    phone.relativeDataDir = true;
    // Today's wheel seen, so that the menu shows the banner.
    ASSERT_EQ(play(phone, "+2 quit\n", {"--scene", "Game3"}).status, 0);
    std::time_t now = std::time(nullptr);
    std::tm today = *std::localtime(&now);
    phone.setRecordField("dailyRewardDate", std::to_string(today.tm_mday) + "/" + std::to_string(today.tm_mon + 1) +
                                                "/" + std::to_string(today.tm_year + 1900));
    // The menu shows the banner as it opens, if the clips are checked by then: on a busy machine
    // they may not be, so the store is opened and closed two seconds on, which shows it again.
    Finished shown = play(phone, R"(wait scene Game3
wait text "Hold to rise, let go to sink"
+120 print
tap object "ShopButton"
wait text "STORE"
tap "X"
wait object "SingleGame" timeout 60
+120 quit
)",
                          {"--scene", "Game3"});
    ASSERT_EQ(shown.status, 0) << shown.output;
    EXPECT_NE(readFile(phone.folder / "analytics.jsonl").find("crosspromo_single_shown"), std::string::npos);
    EXPECT_EQ(phone.log().find("video cannot be played"), std::string::npos) << phone.log();
}

// PROFILE, CHANGE NAME, the name field cleared and `name` typed, SAVE.
std::string renameScript(const std::string& name) {
    std::string script = "wait scene Game3\n"
                         "tap \"PROFILE\"\n"
                         "tap \"CHANGE NAME\"\n"
                         "wait text \"NEW NAME\"\n"
                         "tap object \"NameField\"\n"
                         "+2 key end\n";
    for (int i = 0; i < 24; ++i) script += "+1 key backspace\n";
    return script + "+1 text " + json(name).dump() + "\ntap \"SAVE\"\n";
}

// The one rename, accepted: the profile shows the new name, the server holds it, and the
// rename is spent (its button is gone).
TEST_F(PlayerFlow, aRenameTheServerAcceptsShowsOnTheProfile) {
    Device phone = joined("rename-phone", "Ray Old");
    std::string token = phone.preference("playerToken");
    ASSERT_FALSE(token.empty());
    Finished renamed = play(phone, renameScript("Ray New") + "wait no text \"NEW NAME\"\n"
                                                             "wait text \"Ray New\"\n"
                                                             "+30 print\n"
                                                             "+1 quit\n");
    ASSERT_EQ(renamed.status, 0) << renamed.output;
    EXPECT_EQ(post("/api/v1/user/profile", {}, token)["data"]["name"], "Ray New");
    EXPECT_EQ(phone.preference("name"), "Ray New");
    std::vector<std::string> screens = screensOf(renamed.output);
    ASSERT_EQ(screens.size(), 1u) << renamed.output;
    EXPECT_EQ(screens[0].find("CHANGE NAME"), std::string::npos) << "the one rename is spent: " << screens[0];
}

// A rename the server refuses (the account's one rename was spent elsewhere): the device keeps
// the name the server has, and says so.
TEST_F(PlayerFlow, aRenameTheServerRefusesLeavesTheServersName) {
    Device phone = joined("refused-phone", "Rob Old");
    std::string token = phone.preference("playerToken");
    ASSERT_FALSE(token.empty());
    ASSERT_EQ(post("/api/v1/user/name", {{"name", "Rob Elsewhere"}}, token)["result"], "success");
    Finished renamed = play(phone, renameScript("Rob New") + "+120 print\n+1 quit\n");
    ASSERT_EQ(renamed.status, 0) << renamed.output;
    EXPECT_EQ(post("/api/v1/user/profile", {}, token)["data"]["name"], "Rob Elsewhere");
    EXPECT_EQ(phone.preference("name"), "Rob Elsewhere") << "the device's name is the server's";
    std::vector<std::string> screens = screensOf(renamed.output);
    ASSERT_EQ(screens.size(), 1u) << renamed.output;
    EXPECT_EQ(screens[0].find("\"Rob New\""), std::string::npos) << "the refused name is not shown: " << screens[0];
}

// A rename offline: the retry prompt says so, back closes it, and the device keeps the name the
// server has; the rename is still there to try once the server is back.
TEST_F(PlayerFlow, aRenameOfflineLeavesTheNameAndBackClosesThePrompt) {
    if (!server) GTEST_SKIP() << "skipped: the backend given in UPDRAFT_E2E_BACKEND_PORT is not this test's to stop";
    Device phone = joined("offline-rename-phone", "Oli Old");
    std::string token = phone.preference("playerToken");
    server->stop();
    Finished renamed = play(phone, renameScript("Oli New") + "wait text \"RETRY\"\n"
                                                             "+1 key escape\n"
                                                             "wait no text \"RETRY\"\n"
                                                             "+30 print\n"
                                                             "+1 quit\n");
    server = std::make_unique<ServerProgram>(folder->path() / "server.sqlite", port);
    ASSERT_EQ(renamed.status, 0) << renamed.output;
    EXPECT_EQ(phone.preference("name"), "Oli Old");
    EXPECT_EQ(post("/api/v1/user/profile", {}, token)["data"]["name"], "Oli Old");
    std::vector<std::string> screens = screensOf(renamed.output);
    ASSERT_EQ(screens.size(), 1u) << renamed.output;
    EXPECT_NE(screens[0].find("\"Oli Old\""), std::string::npos) << "the field holds the server's name: " << screens[0];
    EXPECT_NE(screens[0].find("\"SAVE\""), std::string::npos) << "the rename is still to come: " << screens[0];
}

// The ranks tab offline says so on the screen, with a retry.
TEST_F(PlayerFlow, theRanksTabOfflineSaysSoAndOffersARetry) {
    if (!server) GTEST_SKIP() << "skipped: the backend given in UPDRAFT_E2E_BACKEND_PORT is not this test's to stop";
    Device phone = joined("offline-ranks-phone", "Ona Off");
    server->stop();
    Finished ranks = play(phone, R"(wait scene Game3
tap "RANKS"
wait text "LEADERBOARD"
wait text "No connection" timeout 60
tap "RETRY"
+1 quit
)");
    server = std::make_unique<ServerProgram>(folder->path() / "server.sqlite", port);
    EXPECT_EQ(ranks.status, 0) << ranks.output;
}

// A player with progress on this device (777 gems, signed out) signs in with a game-services
// account whose progress on the server is another (64 gems): the game asks which to keep.
struct TwoProgresses {
    Device phone;
    std::string serverName;
};

class AccountQuestion : public PlayerFlow {
protected:
    TwoProgresses twoProgresses(const std::string& tag) {
        Device other = joined(tag + "-other", "Kai Server");
        other.setGems(64);
        // The launch backs the 64 gems up on the server.
        EXPECT_EQ(play(other, "wait scene Game3\n+1 quit\n").status, 0);
        Device phone = joined(tag + "-phone", "Kai Local", false);
        phone.setGems(777);
        phone.signInAs(other);
        return {phone, "Kai Server"};
    }
    static constexpr const char* theQuestion = "You have another progress on the server";
    // A launch on `phone` that waits for the question and answers it with `answer`.
    Finished answer(const Device& phone, const std::string& answer) {
        return play(phone, std::string("wait scene Game3\nwait text \"") + theQuestion + "\" timeout 60\ntap \"" +
                               answer + "\"\nwait no text \"" + theQuestion + "\"\n+1 quit\n");
    }
};

TEST_F(AccountQuestion, useServerTakesTheServersProgress) {
    TwoProgresses two = twoProgresses("server-answer");
    Finished answered = answer(two.phone, "Use Server");
    ASSERT_EQ(answered.status, 0) << answered.output;
    EXPECT_EQ(two.phone.gems(), 64);
    EXPECT_EQ(two.phone.preference("name"), two.serverName);
}

TEST_F(AccountQuestion, useLocalKeepsThisDevicesProgress) {
    TwoProgresses two = twoProgresses("local-answer");
    Finished answered = answer(two.phone, "Use Local");
    ASSERT_EQ(answered.status, 0) << answered.output;
    EXPECT_EQ(two.phone.gems(), 777);
    EXPECT_EQ(two.phone.preference("name"), "Kai Local");
}

// Left unanswered, the question is no answer: a relaunch soon after, with no input, keeps the
// device's progress.
TEST_F(AccountQuestion, leftUnansweredAcrossARelaunchTheProgressStays) {
    TwoProgresses two = twoProgresses("no-answer");
    Finished asked =
        play(two.phone, std::string("wait scene Game3\nwait text \"") + theQuestion + "\" timeout 60\n+1 quit\n");
    ASSERT_EQ(asked.status, 0) << asked.output;
    // Ten seconds on the menu: the launch's own association has been tried and answered.
    Finished relaunched = play(two.phone, "wait scene Game3\n+600 quit\n");
    ASSERT_EQ(relaunched.status, 0) << relaunched.output;
    EXPECT_EQ(two.phone.gems(), 777) << "the device's progress was replaced without the player's say";
    EXPECT_EQ(two.phone.preference("name"), "Kai Local");
    EXPECT_EQ(two.phone.logCount("asking the player which progress to keep"), 2u)
        << "the question comes at every launch until it is answered";
}

// Escape (the phone's back) on the main tab asks before leaving; STAY keeps the game.
TEST_F(PlayerFlow, theExitPromptsStayKeepsTheGame) {
    Device phone = joined("exit-phone", "Eve Stay");
    Finished stayed = play(phone, R"(wait scene Game3
wait text "Hold to rise, let go to sink"
+1 key escape
wait text "LEAVING?"
tap "STAY"
wait no text "LEAVING?"
+60 print
+1 quit
)");
    ASSERT_EQ(stayed.status, 0) << stayed.output;
    std::vector<std::string> screens = screensOf(stayed.output);
    ASSERT_EQ(screens.size(), 1u) << "the game was still running a second after STAY: " << stayed.output;
    EXPECT_NE(screens[0].find("\"UPDRAFT\""), std::string::npos) << "the menu is back: " << screens[0];
}

// The same with the cross-promotion banner on the menu: the prompt is above it, and STAY is
// STAY (it opens no promoted game's page).
TEST_F(PlayerFlow, theExitPromptIsAboveThePromotionBanner) {
    Device phone = device("exit-banner-phone", "e2e-exit-banner");
    TempDir bin;
    StubProgram opener(bin.path(), "xdg-open");
    std::map<std::string, std::string> environment{
        {"UPDRAFT_PROMO_URL", url() + "/promo/"},
        {"PATH", bin.path().string() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "")}};
    ASSERT_EQ(play(phone, firstEntryScript("Eve Banner") + "+1 quit\n", {}, environment).status, 0);
    Finished stayed = play(phone, R"(wait scene Game3
wait object "SingleGame"
+1 key escape
wait text "LEAVING?"
tap "STAY"
wait no text "LEAVING?"
+60 print
+1 quit
)",
                           {}, environment);
    ASSERT_EQ(stayed.status, 0) << stayed.output;
    EXPECT_EQ(screensOf(stayed.output).size(), 1u) << stayed.output;
    EXPECT_TRUE(opener.calls().empty()) << "STAY opened a page";
}

} // namespace
} // namespace updraft::test
