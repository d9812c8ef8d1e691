/*
 * Follows the same two game overs through three places: the local analytics file, the server's
 * store and the report its command prints. The fixture prepares settings and login before it loads
 * the scene, and its helpers read the file back and fly the balloon into an obstacle. The obstacle
 * names remembered from the two deaths link the stages together. The revive reloads the scene, so
 * game objects have to be looked up again after it.
 */
#include "analytics/AnalyticsUploader.h"
#include "analytics/MyAnalyticsManager.h"
#include "backend/ClientHarness.h"
#include "backend/ServerComponent.h"
#include "boot/VeloraGame.h"
#include "platform/core/Random.h"
#include "platform/core/Settings.h"
#include "platform/io/FileSystem.h"
#include "platform/io/Preferences.h"
#include "platform/services/HouseAdScreen.h"
#include "platform/services/HouseAdService.h"
#include "platform/services/Services.h"
#include "platform/ui/Button.h"
#include "run/Balloon.h"
#include "run/CanvasScript.h"
#include "run/GameManager.h"
#include "run/GameoverPanel.h"
#include "scenes/Scenes.h"
#include "server/ServerFixture.h"
#include "server/api/AnalyticsReport.h"
#include "support/EngineHarness.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <sstream>
#include <string>
#include <vector>

using namespace updraft;
using nlohmann::json;
using updraft::test::EngineHarness;
using updraft::test::pumpUntil;

namespace {

// The whole way of the analytics: the real game scene on this machine's services (the house
// ads, the analytics file), a run that dies on an obstacle, is revived by a rewarded house video
// and dies again, and the game's upload to a real server, whose report then shows both runs.
struct AnalyticsFlow : ::testing::Test {
    // Declared before the harness so that it is initialised first: the content is registered, the
    // static revive flag cleared and the random sequence seeded before the engine starts.
    bool registered = (registerGameContent(), VeloraGame::revive = false, Random::seed(7), true);
    EngineHarness h{"", "desktop"};
    server::test::ServerFixture backend;

    AnalyticsFlow() {
        backend.clock = std::time(nullptr);
        // The harness starts without a scene, which leaves time to put the server's address, the
        // key and the login token in place before Game3 loads and its components start.
        Settings::instance().set("backend_url", backend.url());
        Settings::instance().set("enc_str", server::test::testSigningKey);
        // Event analytics starts only online; this machine's interfaces must not decide the test.
        Settings::instance().set("network_reachability", "local");
        Preferences::device().setString("playerToken", backend.login());
        h.loadScene("Game3");
    }
    // The flag is static and this test sets a revive going, so it is cleared again for tests that
    // run later in the same process.
    ~AnalyticsFlow() override { VeloraGame::revive = false; }

    // Looks the manager up at every call; a reference kept across the revive would point into the
    // scene that was unloaded.
    static GameManager& game() { return *GameManager::Instance; }
    std::filesystem::path file() const { return h.dataDir().path() / "analytics.jsonl"; }
    // A file that does not exist yet reads as empty text and gives no records, so a caller can
    // poll with this while waiting for lines to be written.
    std::vector<json> lines(const std::string& service, const std::string& event) const {
        std::vector<json> found;
        std::istringstream in(readWholeFile(file()).value_or(""));
        for (std::string line; std::getline(in, line);) {
            // With exceptions off, a line that is not complete JSON gives a discarded value, which
            // is_object() rejects, so a partly written last line is skipped.
            json record = json::parse(line, nullptr, false);
            if (record.is_object() && record.value("service", "") == service && record.value("event", "") == event)
                found.push_back(record);
        }
        return found;
    }
    // Short presses, then one held until the balloon meets an obstacle.
    void climbIntoAnObstacle() {
        // A press begins on the next frame and is let go at frame 30 of the 32 stepped, so the
        // balloon is released briefly between presses. The three take 96 frames.
        for (int press = 0; press < 3; ++press) {
            h.input().pressAtFrame(h.frame() + 1, {270, 200});
            h.input().releaseAtFrame(h.frame() + 30);
            h.step(32);
        }
        // No release is scheduled for this press, so it lasts until the balloon is dead; the wait
        // gives up after 60 * 120 = 7200 frames.
        h.input().pressAtFrame(h.frame() + 1, {270, 200});
        ASSERT_TRUE(h.stepUntil([] { return game().balloon->dead; }, 60 * 120));
        h.input().releaseAtFrame(h.frame() + 1);
        ASSERT_TRUE(MyAnalyticsManager::Instance->pattern)
            << "the run ended on an obstacle after its first plan switch";
    }
};

TEST_F(AnalyticsFlow, aRevivedRunLeavesItsLinesAndReachesTheReport) {
    h.step(2);
    game().playButton();
    climbIntoAnObstacle();
    // Copied now, because the second run puts its own obstacle in the same field.
    std::string firstObstacle = MyAnalyticsManager::Instance->obstacle;
    // The revive loads the game scene again, so the load number is what tells the new scene from
    // the old one.
    uint64_t firstLoad = SceneManager::activeScene().loadNumber();

    // The rewarded house video revives the run.
    GameoverPanel& panel = *game().canvas->endPanel->getComponent<GameoverPanel>();
    Button& videoRevive = *panel.reviveImage->getComponent<Button>();
    ASSERT_TRUE(h.stepUntil([&] { return videoRevive.isInteractableNow(); }, 90)) << "a house video is offered";
    videoRevive.pointerUp({}, true);
    h.step(2);
    HouseAdService& ads = Services::current().as<HouseAdService>();
    ASSERT_NE(ads.screen(), nullptr) << "the video plays in the game's window";
    // Half a second more than the rewarded length, so the video has earned its reward before the
    // close control is tapped.
    h.stepSeconds(ads.settings().rewardedSeconds + 0.5);
    h.input().tap(h.frame(), ads.screen()->closeControlPosition(), 2);
    ASSERT_TRUE(h.stepUntil(
        [&] {
            return SceneManager::activeScene().loadNumber() != firstLoad && GameManager::Instance && game().balloon;
        },
        120))
        << "the revive loads the game afresh";
    h.step(2);
    climbIntoAnObstacle();
    std::string secondObstacle = MyAnalyticsManager::Instance->obstacle;

    // The analytics file holds both game overs and what the ad did.
    ASSERT_TRUE(pumpUntil(h, [&] { return lines("engine", "gameOver").size() == 2; }));
    // Records come back in file order, so index 0 is the first death and index 1 the one after the
    // revive.
    std::vector<json> gameOvers = lines("engine", "gameOver");
    EXPECT_EQ(gameOvers[0]["values"]["obstacle"], firstObstacle);
    EXPECT_EQ(gameOvers[1]["values"]["obstacle"], secondObstacle);
    EXPECT_TRUE(gameOvers[1]["values"].contains("level"));
    EXPECT_EQ(lines("events", "end_level").size(), 10u) << "five lines for each game over";
    EXPECT_GE(lines("events", "ad_requested").size(), 1u);
    std::vector<json> onScreen = lines("events", "ad_on_screen");
    // One video gives two events, its type first and its placement second.
    ASSERT_EQ(onScreen.size(), 2u);
    EXPECT_EQ(onScreen[0]["value"], "Rewarded Video");
    EXPECT_EQ(onScreen[1]["value"], "rewarded-video");
    EXPECT_EQ(lines("events", "ad_reward_granted").size(), 2u) << "its type and its placement";

    // Within a minute or two (one batch a minute) the server holds the lines, and its report
    // counts both runs where they ended.
    AnalyticsUploader& uploader = *AnalyticsUploader::Instance;
    // Each pass steps 61 seconds, just over the minute between batches, and then waits for the
    // upload to finish. The loop stops early once both game overs are stored and gives up after
    // three passes.
    for (int minute = 0; minute < 3 && backend.store().analyticsLines("engine", "gameOver").size() < 2; ++minute) {
        h.stepSeconds(61);
        ASSERT_TRUE(pumpUntil(h, [&] { return !uploader.busy(); }));
    }
    server::RunEndReport report = server::buildRunEndReport(backend.store().analyticsLines("engine", "gameOver"));
    EXPECT_EQ(report.runs, 2);
    int64_t counted = 0;
    // Adds up the rows for either name, so the total is 2 whether the runs ended on different
    // obstacles (two rows of 1) or on the same one (a single row of 2).
    for (const server::RunEndRow& row : report.rows)
        if (row.obstacle == firstObstacle || row.obstacle == secondObstacle) counted += row.runs;
    EXPECT_EQ(counted, 2) << server::runEndReportText(report);
    EXPECT_EQ(backend.store().analyticsLines("events", "end_level").size(), 10u) << "each line once";

    // And the operator's command prints it and draws it.
    std::filesystem::path chart = h.dataDir().path() / "runs.svg";
    // The single quotes keep a path with spaces in one piece, and 2>&1 brings the command's error
    // output into the text shown when a check fails.
    std::string command = std::string(UPDRAFT_SERVER_BINARY) + " --database '" + backend.databaseFile().string() +
                          "' --report-svg '" + chart.string() + "' 2>&1";
    std::string printed;
    if (FILE* out = popen(command.c_str(), "r")) {
        char buffer[4096];
        // Reads until the command closes its output, so nothing is cut off and the command cannot
        // block on a full pipe; pclose then gives its exit status, 0 for success.
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, out)) > 0;) printed.append(buffer, n);
        EXPECT_EQ(pclose(out), 0) << printed;
    }
    EXPECT_NE(printed.find("2 runs on obstacles"), std::string::npos) << printed;
    EXPECT_NE(printed.find(firstObstacle), std::string::npos) << printed;
    EXPECT_NE(printed.find(secondObstacle), std::string::npos) << printed;
    EXPECT_NE(readWholeFile(chart).value_or("").find(secondObstacle), std::string::npos);
}

} // namespace
