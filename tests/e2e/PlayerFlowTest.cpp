#include "GameFlow.h"

#include "platform/services/StubProgram.h"

#include <algorithm>

namespace updraft::test {
namespace {

// The flows a player meets, each from a fresh data folder through the real game's screens
// against the real server, by what the screen shows.
class PlayerFlow : public GameFlow {
protected:
    // A player who has joined (first entry and tutorial done, the day's wheel collected), so
    // that the next launch opens the game scene on its menu.
    Device joined(const std::string& folderName, const std::string& name) {
        Device phone = device(folderName, "e2e-" + folderName);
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
    GTEST_SKIP() << "waits for the fix of the exit prompt under the cross-promotion banner";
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
