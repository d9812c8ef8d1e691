#include "boot/VeloraGame.h"

#include "backend/ClientHarness.h"
#include "backend/GameService.h"
#include "boot/NotificationCenter.h"
#include "platform/core/Settings.h"
#include "platform/io/Preferences.h"
#include "player/CurrencyManager.h"
#include "player/DataManager.h"
#include "server/ServerFixture.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <ctime>
#include <optional>
#include <string>

namespace updraft::test {
namespace {

// Builds a record that differs from the default in several fields, so that comparing whole records
// shows whether all of it made the trip and not just the currency.
PlayerData recordWith(int32_t gems, const char* skin) {
    PlayerData data = PlayerData::defaultRecord();
    data.currency = gems;
    data.skinOwned.add(skin);
    data.dailyRewardDate = "3/2/2026";
    return data;
}

// Counts "Game.Ready" posts and the builds of a stand-in "Game3".
class Readiness : public ::testing::Test {
protected:
    // Static because the scene builder registered below captures nothing and may stay registered
    // after the fixture is gone. It is therefore set back to 0 before each test.
    static inline int gameBuilds = 0;
    EngineHarness harness;
    int posts = 0;
    const void* lastSender = nullptr;

    void SetUp() override {
        gameBuilds = 0;
        SceneManager::registerScene("Game3", [](Scene&) { ++gameBuilds; });
        // The observer is identified by the pair of this and "count", not by its function. That is
        // why TearDown can remove it with an empty function, and it has to, as the lambda keeps a
        // pointer to the fixture.
        NotificationCenter::instance().AddObserver(
            NotificationHandler::keyed(this, "count",
                                       [this](const void* sender, const std::any&) {
                                           ++posts;
                                           lastSender = sender;
                                       }),
            VeloraGame::Ready);
    }
    void TearDown() override {
        NotificationCenter::instance().RemoveObserver(NotificationHandler::keyed(this, "count", {}), VeloraGame::Ready);
    }
};

TEST_F(Readiness, twiceInOneProcessPostsTwiceAndLoadsTheGameOnce) {
    VeloraGame& game = VeloraGame::instance();
    game.setReady(true);
    game.setReady(true);
    // Loading does not finish inside setReady(), so a few frames are stepped before the builds are
    // counted. The first call marks the game as loading, which keeps the second from loading it
    // again, though both post.
    harness.step(3);
    EXPECT_EQ(posts, 2);
    EXPECT_EQ(lastSender, &game);
    EXPECT_EQ(gameBuilds, 1);
    EXPECT_EQ(SceneManager::activeScene().name(), "Game3");
    EXPECT_TRUE(game.isGameLoading);
}

TEST_F(Readiness, withoutLoadingOrInSequenceModeItOnlyPosts) {
    VeloraGame& game = VeloraGame::instance();
    game.setReady(false);
    harness.step(3);
    EXPECT_FALSE(game.isGameLoading);
    // In this mode even setReady(true) stops after the post. Both calls therefore count as posts,
    // while isGameLoading stays false and no scene is built.
    game.performInitializationInSequence = true;
    game.setReady(true);
    harness.step(3);
    EXPECT_EQ(posts, 2);
    EXPECT_EQ(gameBuilds, 0);
    EXPECT_FALSE(game.isGameLoading);
}

TEST_F(Readiness, whileTheGameSceneIsActiveNothingIsLoadedAgain) {
    // This direct load accounts for the one build; setReady(true) must then leave the count at 1
    // and still post once.
    harness.loadScene("Game3");
    ASSERT_EQ(gameBuilds, 1);
    VeloraGame& game = VeloraGame::instance();
    game.setReady(true);
    harness.step(3);
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(gameBuilds, 1);
}

TEST(ParseProgress, writesARecordAndLeavesTheFileForAnythingElse) {
    EngineHarness harness;
    LogCapture log;
    VeloraGame& game = VeloraGame::instance();
    const PlayerData local = recordWith(12, "Skin3");
    const PlayerData server = recordWith(900, "Skin7");
    struct Case {
        const char* why;
        std::string text;
        bool restored;
        PlayerData expected;
    };
    // The return value and the file are separate results: empty text counts as success although
    // nothing is written, while rejected text returns false and must not leave a half-read record
    // behind. The last case uses 5000000000, which lies above the 32-bit maximum of 2147483647 and
    // is refused instead of being cut down.
    const Case cases[] = {
        {"a whole record replaces the file", server.toJson(), true, server},
        {"empty text: the server keeps nothing, the file stays", "", true, local},
        {"not JSON", "{\"currency\":12", false, local},
        {"JSON but not an object", "[1,2,3]", false, local},
        {"a field of the wrong kind", R"({"currency":"many"})", false, local},
        {"a currency beyond 32 bits", R"({"currency":5000000000})", false, local},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Written anew for every case, because the first one replaces the file with the server's
        // record.
        DataManager::Serialize(local);
        EXPECT_EQ(game.parseProgress(c.text), c.restored);
        EXPECT_EQ(DataManager::Deserialize(), c.expected);
    }
}

// The app singleton's backups and restores against a real updraft-server.
class BackupAgainstServer : public ::testing::Test {
protected:
    // Declared first so that it outlives the client, whose kept-alive connections end first.
    server::test::ServerFixture backend;
    EngineHarness harness;
    LogCapture log;

    void SetUp() override {
        backend.clock = std::time(nullptr); // the client signs with the real clock
        Settings::instance().set("backend_url", backend.url() + "/");
        Settings::instance().set("enc_str", server::test::testSigningKey);
    }
    // What the server keeps for the account; empty when nothing.
    std::string serverProgress(const std::string& token) {
        return backend.get("/api/v1/user/progress", {}, token).body.value("progress", "");
    }
    // A backup sent by the server's own test client, as another device of the account would.
    void storeOnServer(const std::string& token, const PlayerData& data) {
        auto answer = backend.postSigned("/api/v1/user/progress", {{"progress", data.toJson()}}, token);
        ASSERT_EQ(answer.status, 200) << answer.body.dump();
    }
    server::test::Answer allTimeBoard(const std::string& token) {
        return backend.post("/api/v1/score/getTopByMode",
                            {{"mode", "single"},
                             {"type", "total"},
                             {"location", "world"},
                             {"limit", "25"},
                             {"time", std::to_string(std::time(nullptr))}},
                            token);
    }
    static void storeToken(const std::string& token) {
        Preferences::device().setString("playerToken", token);
        Preferences::device().save();
    }
};

TEST_F(BackupAgainstServer, aBackupWithoutATokenWaitsAndGoesWholeOnceTheTokenArrives) {
    VeloraGame& game = VeloraGame::instance();
    DataManager::Serialize(recordWith(40, "Skin2"));
    // Without a token the backup is only noted as held. No request is made, which the inFlight()
    // count of 0 confirms.
    game.saveProgressToServer();
    harness.step(5);
    EXPECT_TRUE(log.contains("progress backup not sent: no player token yet"));
    EXPECT_EQ(ServerComponent::Instance().client().inFlight(), 0u);
    EXPECT_TRUE(game.isBackupHeld());

    // More changes before the account exists: still nothing sent.
    DataManager::Serialize(recordWith(75, "Skin2"));
    // Held backups do not queue up. The record is taken from the file when the backup is finally
    // sent, so the server receives the 75 written here and never sees the earlier 40.
    game.saveProgressToServer();
    harness.step(5);
    EXPECT_EQ(ServerComponent::Instance().client().inFlight(), 0u);

    const std::string token = backend.login();
    storeToken(token);
    // Storing the token triggers nothing by itself. The singleton notices it during a frame and
    // sends the held backup, so this step has to come before waiting for the network to go idle.
    harness.step();
    pumpUntilIdle(harness);
    EXPECT_FALSE(game.isBackupHeld());
    EXPECT_EQ(serverProgress(token), recordWith(75, "Skin2").toJson());
    // The singleton's own copy of the user follows the record that was sent, including its reward
    // date.
    EXPECT_EQ(game.user.currency, 75);
    EXPECT_EQ(game.user.dailyRewardDate, "3/2/2026");
    EXPECT_TRUE(log.contains("progress backup answered: success"));
}

TEST_F(BackupAgainstServer, aBackupWithATokenIsSignedAndSurvivesStopAll) {
    const std::string token = backend.login();
    storeToken(token);
    DataManager::Serialize(recordWith(64, "Skin5"));
    VeloraGame::instance().saveProgressToServer();
    // Called before any frame has run, so the backup is still under way. Stopping the requests of
    // a screen must not take the player's backup with it.
    ServerComponent::Instance().stopAll(); // leaving a screen
    pumpUntilIdle(harness);
    EXPECT_EQ(serverProgress(token), recordWith(64, "Skin5").toJson());
}

// A purchase asks for a backup for its balance and one for its item, in the same second: the
// same signed request twice, which the server refuses as a replay.
TEST_F(BackupAgainstServer, theSameProgressTwiceIsSentOnceAndEveryChangeIsSent) {
    const std::string token = backend.login();
    storeToken(token);
    VeloraGame& game = VeloraGame::instance();
    for (int32_t gems : {50, 50, 20, 20, 50}) {
        SCOPED_TRACE(gems);
        DataManager::Serialize(recordWith(gems, "Skin2"));
        game.saveProgressToServer();
        game.saveProgressToServer();
        // Back to the first record within its second: that one waits for the next second.
        EXPECT_TRUE(pumpUntil(harness, [&] { return serverProgress(token) == recordWith(gems, "Skin2").toJson(); }));
        pumpUntilIdle(harness);
    }
    EXPECT_FALSE(log.contains("progress backup failed"));
    EXPECT_EQ(log.count("progress backup answered: success"), 3u);
}

TEST_F(BackupAgainstServer, aChangeOfTheGemsGoesToTheAccountsBackup) {
    const std::string token = backend.login();
    storeToken(token);
    DataManager::Serialize(recordWith(10, "Skin4"));
    // Called only so that the singleton is in place before the gems change.
    VeloraGame::instance();
    auto& gems = harness.object("CurrencyManager").addComponent<CurrencyManager>();
    // The test requests no backup itself. Setting the gems from 10 to 250 has to update the file,
    // start the backup and reach both the account and the singleton's user.
    gems.setGems(250);
    pumpUntilIdle(harness);
    EXPECT_EQ(PlayerData::fromJson(serverProgress(token)).currency, 250);
    EXPECT_EQ(VeloraGame::instance().user.currency, 250);
}

TEST_F(BackupAgainstServer, backupsWaitForARestoreSoTheServersProgressIsNotOverwritten) {
    const std::string token = backend.login();
    storeToken(token);
    const PlayerData onServer = recordWith(900, "Skin7");
    storeOnServer(token, onServer);
    DataManager::Serialize(recordWith(12, "Skin3"));

    VeloraGame& game = VeloraGame::instance();
    // An optional keeps "no answer yet" apart from an answer of false, so the pump can wait for
    // either outcome.
    std::optional<bool> restored;
    // The restore counts as pending from this call on, before any answer. A backup sent in between
    // would replace the server's 900 gems with the local 12.
    game.loadProgressFromServer([&](bool ok) { restored = ok; });
    // A change of the player data before the answer (the menu crediting gems, say).
    game.saveProgressToServer();
    EXPECT_TRUE(game.isRestorePending());
    EXPECT_TRUE(log.contains("progress backup not sent: the server's progress is being restored first"));

    ASSERT_TRUE(pumpUntil(harness, [&] { return restored.has_value(); }));
    EXPECT_TRUE(*restored);
    EXPECT_FALSE(game.isRestorePending());
    EXPECT_EQ(DataManager::Deserialize(), onServer);
    pumpUntilIdle(harness);
    // The held backup is let go once the restore has ended. By then the file holds the server's
    // record, so sending it leaves the account unchanged.
    EXPECT_FALSE(game.isBackupHeld());
    EXPECT_EQ(serverProgress(token), onServer.toJson());
}

// The player keeps playing while the restore waits, over launches: what they earn and buy
// meanwhile is theirs, so the restore that finally comes joins it to the server's progress
// instead of writing the server's record over it.
TEST_F(BackupAgainstServer, aFailedRestoreKeepsBackupsHeldAcrossALaunchAndKeepsWhatWasEarnedMeanwhile) {
    const std::string token = backend.login();
    storeToken(token);
    const PlayerData onServer = recordWith(900, "Skin7");
    storeOnServer(token, onServer);
    DataManager::Serialize(recordWith(12, "Skin3"));

    VeloraGame& game = VeloraGame::instance();
    Settings::instance().set("backend_url", "http://127.0.0.1:9/");
    std::optional<bool> restored;
    game.loadProgressFromServer([&](bool ok) { restored = ok; });
    ASSERT_TRUE(pumpUntil(harness, [&] { return restored.has_value(); }));
    EXPECT_FALSE(*restored);
    EXPECT_EQ(DataManager::Deserialize(), recordWith(12, "Skin3"));

    // Runs and a purchase on the device while the server is out of reach: 58 gems won, 30 spent.
    PlayerData earned = recordWith(40, "Skin3");
    earned.skinOwned.add("Skin9");
    earned.trailOwned.add("DotsTrail");
    DataManager::Serialize(earned);
    game.saveProgressToServer();
    harness.step(3);

    // The next launch: a new app singleton, the server reachable again.
    destroy(game.gameObject());
    harness.step();
    Settings::instance().set("backend_url", backend.url() + "/");
    VeloraGame& relaunched = VeloraGame::instance();
    EXPECT_TRUE(relaunched.isRestorePending());
    relaunched.saveProgressToServer(); // held, and the restore is asked for again
    ASSERT_TRUE(pumpUntil(harness, [&] { return !relaunched.isRestorePending() && !relaunched.isBackupHeld(); }));
    pumpUntilIdle(harness);
    PlayerData joined = onServer;
    joined.currency = 900 + 28;
    joined.skinOwned.add("Skin9");
    joined.trailOwned.add("DotsTrail");
    EXPECT_EQ(DataManager::Deserialize().toJson(), joined.toJson());
    EXPECT_EQ(serverProgress(token), joined.toJson()) << "and the server has it too";
}

// A run that ends while the server is down: its score and the backup are owed, kept across a
// launch, and reach the server once it answers again; a lower score made meanwhile changes
// nothing, and nothing owed is sent twice.
TEST_F(BackupAgainstServer, aScoreAndABackupMadeWhileTheServerWasDownReachItOnceItAnswers) {
    const std::string token = backend.login();
    storeToken(token);
    Settings::instance().set("backend_url", "http://127.0.0.1:9/");
    VeloraGame& game = VeloraGame::instance();
    game.submitScore(300);
    DataManager::Serialize(recordWith(77, "Skin2"));
    game.saveProgressToServer();
    pumpUntilIdle(harness);
    game.submitScore(120);
    pumpUntilIdle(harness);
    EXPECT_EQ(game.owedScore(), 300);
    EXPECT_TRUE(game.isBackupHeld());
    EXPECT_TRUE(log.contains("score 300 not sent, the server could not be reached"));

    // Tried again while still down: still owed, the next try waits longer.
    harness.stepSeconds(VeloraGame::firstRetrySeconds + 0.5);
    pumpUntilIdle(harness);
    EXPECT_EQ(game.owedScore(), 300);
    EXPECT_TRUE(game.isBackupHeld());

    // The next launch, with the server back.
    destroy(game.gameObject());
    harness.step();
    Settings::instance().set("backend_url", backend.url() + "/");
    VeloraGame& relaunched = VeloraGame::instance();
    harness.step();
    pumpUntilIdle(harness);
    EXPECT_EQ(relaunched.owedScore(), 0);
    EXPECT_FALSE(relaunched.isBackupHeld());
    EXPECT_EQ(serverProgress(token), recordWith(77, "Skin2").toJson());
    auto board = allTimeBoard(token);
    ASSERT_EQ(board.body["data"]["users"].size(), 1u) << board.body.dump();
    EXPECT_EQ(board.body["data"]["users"][0]["score"], "300");
}

// Within one launch, the owed sends go again by themselves once the server answers.
TEST_F(BackupAgainstServer, anOwedScoreIsSentAgainWithinTheLaunchOnceTheServerAnswers) {
    const std::string token = backend.login();
    storeToken(token);
    Settings::instance().set("backend_url", "http://127.0.0.1:9/");
    VeloraGame& game = VeloraGame::instance();
    game.submitScore(260);
    pumpUntilIdle(harness);
    ASSERT_EQ(game.owedScore(), 260);
    Settings::instance().set("backend_url", backend.url() + "/");
    harness.stepSeconds(VeloraGame::firstRetrySeconds + 0.5);
    pumpUntilIdle(harness);
    EXPECT_EQ(game.owedScore(), 0);
    auto board = allTimeBoard(token);
    ASSERT_EQ(board.body["data"]["users"].size(), 1u) << board.body.dump();
    EXPECT_EQ(board.body["data"]["users"][0]["score"], "260");
}

TEST_F(BackupAgainstServer, aRestoreOfAnAccountWithoutProgressKeepsTheLocalFileAndReportsTrue) {
    storeToken(backend.login());
    const PlayerData local = recordWith(30, "Skin1");
    DataManager::Serialize(local);
    std::optional<bool> restored;
    VeloraGame::instance().loadProgressFromServer([&](bool ok) { restored = ok; });
    ASSERT_TRUE(pumpUntil(harness, [&] { return restored.has_value(); }));
    // True means that the question was answered, not that a record was written. If it were false,
    // the backups of a new account would stay held.
    EXPECT_TRUE(*restored);
    EXPECT_EQ(DataManager::Deserialize(), local);
}

TEST_F(BackupAgainstServer, theRenameFlagComesFromTheAccountAndOutlivesALaunch) {
    storeToken(backend.login());
    VeloraGame& game = VeloraGame::instance();
    std::optional<PlayerInfo> named;
    GameService::setPlayerName("Ann", [&](const PlayerInfo& r) { named = r; }, {});
    ASSERT_TRUE(pumpUntil(harness, [&] { return named.has_value(); }));
    EXPECT_EQ(game.user.changedName, 0); // choosing the first name is not the rename
    // Emptied so that the next pump waits for the second answer; with the first one still in place
    // it would return at once.
    named.reset();
    GameService::setPlayerName("Ann Lee", [&](const PlayerInfo& r) { named = r; }, {});
    ASSERT_TRUE(pumpUntil(harness, [&] { return named.has_value(); }));
    EXPECT_EQ(game.user.changedName, 1);

    destroy(game.gameObject());
    harness.step();
    // Read straight from the new singleton with no request made in between, so the flag comes from
    // what was kept on the device.
    EXPECT_EQ(VeloraGame::instance().user.changedName, 1);
}

} // namespace
} // namespace updraft::test
