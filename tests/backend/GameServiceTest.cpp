/*
 * Sends the game's own requests over HTTP to a running server and checks the decoded answers and
 * the failure texts. A request returns before its answer is there: its callbacks fill a local
 * optional or add to the shared failures list, and wait() steps frames until one of the two
 * happens. Calls made for a player use the token in the device preferences, so a test logs in and
 * stores one first. Logging in also teaches the client the server's clock, on which its signatures
 * depend.
 */
#include "backend/GameService.h"

#include "ClientHarness.h"

#include "platform/core/Settings.h"
#include "platform/io/Preferences.h"
#include "platform/services/IdentityKey.h"
#include "server/IdentityProofs.h"
#include "server/ServerFixture.h"

#include <gtest/gtest.h>

#include <ctime>
#include <optional>

namespace updraft::test {
namespace {

// The game's client against a real updraft-server on loopback.
class GameServiceAgainstServer : public ::testing::Test {
protected:
    // Declared first so that it outlives the client, whose kept-alive connections end first.
    server::test::ServerFixture backend;
    EngineHarness harness;
    // Texts of failed requests, in order of arrival. While one is left here wait() returns without
    // waiting, so a test clears the list before it goes on after an expected failure.
    std::vector<std::string> failures;

    // Address and signing key must be in the settings before the first request, and the key must
    // be the server's, or signed requests are refused.
    void SetUp() override {
        backend.clock = std::time(nullptr); // the client signs with the real clock
        Settings::instance().set("backend_url", backend.url() + "/");
        Settings::instance().set("enc_str", server::test::testSigningKey);
    }
    // The callback keeps a pointer to the fixture, so it must not be called after the test has
    // ended.
    GameService::Failure onFailure() {
        return [this](const std::string& text) { failures.push_back(text); };
    }
    // Waits until the answer or a failure arrives, for at most the 10 s of pumpUntil. An empty
    // result therefore means a failed request or no reply in time. The request's callback writes
    // to the caller's variable by reference, so that variable must live until the request is done.
    template <class T>
    std::optional<T> wait(std::optional<T>& answer) {
        pumpUntil(harness, [&] { return answer.has_value() || !failures.empty(); });
        return answer;
    }
    // Makes a new anonymous account and its token the current one: calls after this act for the
    // new player. Returns an empty string if the login fails.
    std::string loginAndStoreToken() {
        std::optional<LoginResponse> login;
        GameService::anonymousLogin([&](const LoginResponse& r) { login = r; }, onFailure());
        wait(login);
        EXPECT_TRUE(login && login->data) << (failures.empty() ? "" : failures[0]);
        // The EXPECT above lets the function run on, so this return keeps a missing answer from
        // being dereferenced.
        if (!login || !login->data) return {};
        Preferences::device().setString("playerToken", login->data->token);
        return login->data->token;
    }
};

TEST_F(GameServiceAgainstServer, aPlayerLogsInNamesThemselvesScoresAndSeesTheirRow) {
    loginAndStoreToken();
    std::optional<PlayerInfo> named;
    GameService::setPlayerName(
        "Ann Lee", [&](const PlayerInfo& r) { named = r; }, onFailure());
    ASSERT_TRUE(wait(named));
    EXPECT_EQ(named->result, "success");
    EXPECT_EQ(named->data->name, "Ann Lee");

    std::optional<ServerResponse> scored;
    // Scores travel as text in both directions, which is why the row below is compared with "120"
    // and not a number.
    GameService::submitScore(
        "single", "120", [&](const ServerResponse& r) { scored = r; }, onFailure());
    ASSERT_TRUE(wait(scored)) << (failures.empty() ? "" : failures[0]);
    EXPECT_EQ(scored->result, "success");

    std::optional<LeaderboardResponse> board;
    GameService::getScores(
        "single", "weekly", "world", "25", [&](const LeaderboardResponse& r) { board = r; }, onFailure());
    ASSERT_TRUE(wait(board));
    ASSERT_TRUE(board->data && board->data->users);
    // The server starts without other players, so the one row must be this player's.
    ASSERT_EQ(board->data->users->size(), 1u);
    EXPECT_EQ((*board->data->users)[0].name, "Ann Lee");
    EXPECT_EQ((*board->data->users)[0].score, "120");
    EXPECT_TRUE((*board->data->users)[0].isCurrentUser);
}

TEST_F(GameServiceAgainstServer, progressIsSavedSignedAndReadBack) {
    loginAndStoreToken();
    const std::string progress = R"({"currency":40,"dailyRewardDate":"5/3/2019","skinOwned":["MainSkin"]})";
    std::optional<ProgressResponse> saved, read;
    GameService::saveProgress([&](const ProgressResponse& r) { saved = r; }, onFailure(), progress);
    ASSERT_TRUE(wait(saved)) << (failures.empty() ? "" : failures[0]);
    EXPECT_EQ(saved->result, "success");
    GameService::getProgress([&](const ProgressResponse& r) { read = r; }, onFailure());
    ASSERT_TRUE(wait(read));
    // The text must come back character for character; the same JSON with its keys reordered would
    // fail.
    EXPECT_EQ(read->progress, progress);
}

TEST_F(GameServiceAgainstServer, aWrongKeyOrAnUnknownTokenFails) {
    loginAndStoreToken();
    // Changed after the login, so the player's token is good and only the signature is wrong.
    ServerComponent::Instance().encStr = "not-the-servers-key-123";
    std::optional<ServerResponse> scored;
    GameService::submitScore(
        "single", "5", [&](const ServerResponse& r) { scored = r; }, onFailure());
    wait(scored);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0], "bad signature");

    // Without this the next wait() would return at once on the old failure.
    failures.clear();
    // A token that no login handed out. The wrong key is still in place, yet the answer below is
    // about the token.
    Preferences::device().setString("playerToken", std::string(64, '0'));
    std::optional<PlayerInfo> named;
    GameService::setPlayerName(
        "Bea", [&](const PlayerInfo& r) { named = r; }, onFailure());
    wait(named);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0], "401 Unauthorized") << "the first-entry flow logs in again on exactly this text";
}

TEST_F(GameServiceAgainstServer, theConfigurationArrivesWithoutAToken) {
    std::optional<ConfigResponse> config;
    GameService::getConfig([&](const ConfigResponse& r) { config = r; }, onFailure());
    ASSERT_TRUE(wait(config));
    ASSERT_TRUE(config->data);
    std::map<std::string, std::string> values;
    // A key the server left out reads as an empty string from the map, so the checks below fail on
    // it rather than throw.
    for (const auto& entry : *config->data) values[entry.key] = entry.value;
    EXPECT_EQ(values["show_ads"], "5");
    EXPECT_EQ(values["show_ads_time_seconds"], "120");
}

TEST_F(GameServiceAgainstServer, aDeviceClockAnHourOffSignsWithTheServersTime) {
    backend.clock = std::time(nullptr) + 3600; // the server is an hour ahead of this device
    loginAndStoreToken();
    // The 3 s of tolerance cover the time that passes between setting the server's clock and
    // reading the answer.
    EXPECT_NEAR(static_cast<double>(ServerComponent::clockOffset()), 3600, 3);
    EXPECT_NEAR(static_cast<double>(ServerComponent::time()), static_cast<double>(backend.clock.load()), 3);
    // The device's own time would be 3600 s behind the server's; with the offset from the login
    // added, the two agree.
    std::optional<ServerResponse> submitted;
    GameService::submitScore(
        "single", "10", [&](const ServerResponse& r) { submitted = r; }, onFailure());
    ASSERT_TRUE(wait(submitted)) << (failures.empty() ? "" : failures[0]);
    EXPECT_EQ(submitted->result, "success") << "signed with the corrected time, inside the window";

    backend.clock = std::time(nullptr);
    // The offset is learnt afresh from this login and replaces the hour found before.
    loginAndStoreToken();
    EXPECT_EQ(ServerComponent::clockOffset(), 0) << "a right clock again needs no correction";
}

TEST_F(GameServiceAgainstServer, theDesktopIdentitysOwnCredentialIsAcceptedAndPinned) {
    loginAndStoreToken();
    IdentityKey key = IdentityKey::generate();
    // Made anew for each request, because the credential carries the time of its making.
    auto credential = [&] { return *makeIdentityCredential(key, "google", "d-1", std::time(nullptr)); };
    std::optional<LoginResponse> tied;
    // This first association ties the id to the key, so later requests for "d-1" must be made with
    // the same one.
    GameService::associateAccount(
        "google", "d-1", "Desk", [&](const LoginResponse& r) { tied = r; }, onFailure(), "from_backend",
        AssociationOrigin::Automatic, credential());
    ASSERT_TRUE(wait(tied)) << (failures.empty() ? "" : failures[0]);
    EXPECT_EQ(tied->result, "success");
    std::optional<LoginResponse> retrieved;
    GameService::retrieveAccount(
        "google", "d-1", [&](const LoginResponse& r) { retrieved = r; }, onFailure(), credential());
    ASSERT_TRUE(wait(retrieved)) << (failures.empty() ? "" : failures[0]);
    EXPECT_EQ(retrieved->data->user->name, "Desk");

    // Id and time are as good as before and only the key differs, so a refusal can only come from
    // the key. It arrives in failures and leaves the answer empty.
    IdentityKey another = IdentityKey::generate();
    std::optional<LoginResponse> stolen;
    GameService::retrieveAccount(
        "google", "d-1", [&](const LoginResponse& r) { stolen = r; }, onFailure(),
        *makeIdentityCredential(another, "google", "d-1", std::time(nullptr)));
    wait(stolen);
    EXPECT_FALSE(stolen) << "another key's credential for the same id";
}

TEST_F(GameServiceAgainstServer, aConflictingAssociationEndsWithEitherChoice) {
    // Another device tied the identity to an account with progress.
    loginAndStoreToken();
    std::optional<LoginResponse> tied;
    // The player's identity key, the same on both devices.
    server::test::TestIdentityKey identity;
    auto proof = [&] { return identity.proof("google", "g-42", std::time(nullptr)); };
    GameService::associateAccount(
        "google", "g-42", "Old", [&](const LoginResponse& r) { tied = r; }, onFailure(), "from_backend",
        AssociationOrigin::Automatic, proof());
    ASSERT_TRUE(wait(tied));
    ASSERT_EQ(tied->result, "success");
    // From here the calls act for the account named in the association's answer, so the progress
    // below is saved to that one.
    Preferences::device().setString("playerToken", tied->data->token);
    std::optional<ProgressResponse> saved;
    // Progress on the tied account is what makes the later association a conflict to be decided.
    GameService::saveProgress([&](const ProgressResponse& r) { saved = r; }, onFailure(), R"({"currency":7})");
    ASSERT_TRUE(wait(saved));

    // This device: a new account, then the same identity.
    loginAndStoreToken();
    // Repeats the request with the same identity and a fresh proof; only the choice and who made
    // it vary.
    auto associate = [&](const std::string& replace, AssociationOrigin origin) {
        std::optional<LoginResponse> answer;
        GameService::associateAccount(
            "google", "g-42", "New", [&](const LoginResponse& r) { answer = r; }, onFailure(), replace, origin,
            proof());
        return wait(answer);
    };
    // A conflict is a regular answer with the result "fail", so the optional is filled and nothing
    // is added to failures.
    auto first = associate("from_backend", AssociationOrigin::Automatic);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->result, "fail") << "the game asks Use Server / Use Local";
    auto again = associate("from_backend", AssociationOrigin::Automatic);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->result, "fail") << "the game's own try again is no answer";
    // The choice is the same "from_backend" as in the two refused calls; only the origin differs,
    // and that alone settles the conflict. The server's account wins, so the name stays "Old" and
    // the "New" sent along is dropped.
    auto useServer = associate("from_backend", AssociationOrigin::Player);
    ASSERT_TRUE(useServer);
    ASSERT_EQ(useServer->result, "success");
    EXPECT_EQ(useServer->data->user->name, "Old");

    std::optional<LoginResponse> retrieved;
    GameService::retrieveAccount(
        "google", "g-42", [&](const LoginResponse& r) { retrieved = r; }, onFailure(), proof());
    ASSERT_TRUE(wait(retrieved));
    EXPECT_EQ(retrieved->data->user->name, "Old") << "the proof goes with a retrieval too";
    std::optional<LoginResponse> unproved;
    // The same retrieval without a proof is refused, although the id is known and was retrieved
    // just before.
    GameService::retrieveAccount(
        "google", "g-42", [&](const LoginResponse& r) { unproved = r; }, onFailure());
    wait(unproved);
    EXPECT_FALSE(unproved);
    // Exactly one failure in the whole test also shows that none of the earlier requests failed.
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("identity proof"), std::string::npos) << failures[0];
}

} // namespace
} // namespace updraft::test
