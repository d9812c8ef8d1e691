#include "Programs.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <ctime>
#include <fstream>
#include <sstream>

namespace updraft::test {
namespace {

using nlohmann::json;

// From the game scene's menu: PLAY, then the burner held until the balloon hits a plane (seed 3:
// after its first plan switch, some 2.4 s into the run); WATCH AD on the game-over panel; the
// rewarded house video plays its 15 s to the reward and its close control ends it; the revived
// run, once its scene is back, holds the burner again into the next plane.
constexpr const char* revivedRun = R"(wait scene Game3
tap object "StartButton"
+20 press 540 900
wait text "GAME OVER" timeout 90
+1 release
tap "WATCH AD"
wait text "Reward earned!" timeout 90
tap object "Close"
wait no text "GAME OVER"
+100 press 540 900
wait text "GAME OVER" timeout 90
+1 release
+1 quit
)";

std::vector<json> linesOf(const std::filesystem::path& file, const std::string& service, const std::string& event) {
    std::vector<json> found;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        json record = json::parse(line, nullptr, false);
        if (record.is_object() && record.value("service", "") == service && record.value("event", "") == event)
            found.push_back(record);
    }
    return found;
}

// The real game and the real server: a player with an account plays a run that a house video
// revives; the lines land in the analytics file, the next start uploads them, and the server's
// report shows where both runs ended.
TEST(AnalyticsFlow, aRunRevivedByAHouseVideoReachesTheServersReport) {
    TempDir folder;
    std::filesystem::path database = folder.path() / "server.sqlite";
    int port = freeLoopbackPort();
    ServerProgram server(database, port);

    // An account, as the first entry makes one, and its token where the game keeps it.
    httplib::Client client("127.0.0.1", port);
    auto login = client.Post("/api/v1/anonymous", httplib::Params{{"time", std::to_string(std::time(nullptr))}});
    ASSERT_TRUE(login);
    std::string token = json::parse(login->body)["data"]["token"].get<std::string>();
    std::filesystem::path phone = folder.path() / "phone";
    std::filesystem::create_directories(phone);
    std::ofstream(phone / "preferences.json") << json{{"playerToken", {{"string", token}}}}.dump();

    const std::map<std::string, std::string> environment = {{"UPDRAFT_BACKEND_URL", server.url()},
                                                            {"UPDRAFT_NETWORK_REACHABILITY", "local"},
                                                            {"HOME", folder.path().string()},
                                                            {"XDG_CONFIG_HOME", folder.path().string()},
                                                            {"UPDRAFT_SETTINGS", ""}};
    // A first start shows the day's wheel; from then on the game scene opens on its menu.
    Finished first =
        runProgram(UPDRAFT_GAME_BINARY,
                   {"--headless", "--scene", "Game3", "--frames", "60", "--data-dir", phone.string()}, environment);
    ASSERT_EQ(first.status, 0) << first.output;

    std::filesystem::path script = folder.path() / "revived.script";
    std::ofstream(script) << revivedRun;
    Finished played = runProgram(UPDRAFT_GAME_BINARY,
                                 {"--headless", "--scene", "Game3", "--seed", "3", "--frames", "20000", "--data-dir",
                                  phone.string(), "--script", script.string()},
                                 environment);
    ASSERT_EQ(played.status, 0) << played.output;

    std::filesystem::path file = phone / "analytics.jsonl";
    std::vector<json> gameOvers = linesOf(file, "engine", "gameOver");
    ASSERT_EQ(gameOvers.size(), 2u) << "the run and its revival each ended on an obstacle";
    std::string firstObstacle = gameOvers[0]["values"]["obstacle"];
    std::string secondObstacle = gameOvers[1]["values"]["obstacle"];
    EXPECT_FALSE(firstObstacle.empty());
    EXPECT_EQ(gameOvers[0]["values"]["level"], "0");
    EXPECT_EQ(linesOf(file, "events", "end_level").size(), 10u);
    std::vector<json> onScreen = linesOf(file, "events", "ad_on_screen");
    ASSERT_EQ(onScreen.size(), 2u);
    EXPECT_EQ(onScreen[0]["value"], "Rewarded Video");
    EXPECT_EQ(linesOf(file, "events", "ad_reward_granted").size(), 2u);

    // The next start sends what this one left (one batch a minute, and this start sent the
    // earlier lines as soon as it held the token).
    Finished next = runProgram(
        UPDRAFT_GAME_BINARY,
        {"--headless", "--realtime", "--scene", "Game3", "--frames", "240", "--data-dir", phone.string()}, environment);
    ASSERT_EQ(next.status, 0) << next.output;

    std::filesystem::path chart = folder.path() / "runs.svg";
    Finished report =
        runProgram(UPDRAFT_SERVER_BINARY, {"--database", database.string(), "--report-svg", chart.string()});
    ASSERT_EQ(report.status, 0) << report.output;
    EXPECT_NE(report.output.find("2 runs on obstacles"), std::string::npos) << report.output;
    EXPECT_NE(report.output.find("level 0 Low sky"), std::string::npos) << report.output;
    EXPECT_NE(report.output.find(firstObstacle), std::string::npos) << report.output;
    EXPECT_NE(report.output.find(secondObstacle), std::string::npos) << report.output;
    std::ifstream drawn(chart);
    std::string svg((std::istreambuf_iterator<char>(drawn)), {});
    EXPECT_NE(svg.find(firstObstacle), std::string::npos);
}

} // namespace
} // namespace updraft::test
