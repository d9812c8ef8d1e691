// The operator's admin commands, run on the store of a serving binary.
#include "IdentityProofs.h"
#include "ServerProcess.h"

#include "server/CommandLine.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace updraft::server::test {
namespace {

// Each test gets its own server process on a fresh database, with two accounts already on the
// single-mode board: the cheater at 900 and the honest player at 500. The tests then change the
// store through admin(), which runs a second process of the same binary on the same file, and look
// at the effect through the running server.
class Moderation : public ::testing::Test {
protected:
    // The order of these members matters: the database path is built from the folder and the
    // server is started with that path. Destruction runs backwards, so the server is killed before
    // its folder goes.
    updraft::test::TempDir folder;
    std::string database = (folder / "server.sqlite").string();
    ServerProcess server{{"--database", database, "--port", "0"}};
    std::string cheater, honest, cheaterId;

    void SetUp() override {
        Answer login = call(server.port, "/api/v1/anonymous", {});
        cheater = login.body["data"]["token"];
        cheaterId = login.body["data"]["user"]["id"];
        honest = call(server.port, "/api/v1/anonymous", {}).body["data"]["token"];
        ASSERT_EQ(score(cheater, "900"), 200);
        ASSERT_EQ(score(honest, "500"), 200);
    }
    // The hash is computed before it joins the fields, so it covers mode, time and value only.
    // signatureOf appends the values in key order after the key: "single", then the time, then
    // "900".
    int score(const std::string& token, const std::string& value) {
        std::map<std::string, std::string> fields{{"mode", "single"}, {"value", value}, {"time", timeNow()}};
        fields["hash"] = signatureOf(fields, localSigningKey);
        return call(server.port, "/api/v1/user/score", fields, token).status;
    }
    // The board once it shows `expected` (boards are cached for up to a second, and admin
    // commands change the store from another process), or as it is after 3 s.
    std::vector<std::string> boardBecoming(const std::vector<std::string>& expected) {
        // Thirty looks 100 ms apart make the 3 s. The last board seen is returned even when it
        // never matched, so the caller's comparison fails showing what was really there.
        std::vector<std::string> seen;
        for (int i = 0; i < 30; ++i) {
            seen = board();
            if (seen == expected) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return seen;
    }
    // Asked with the honest token, because the cheater's is refused while the ban lasts and the
    // board must stay readable then.
    std::vector<std::string> board() {
        Answer answer = call(server.port, "/api/v1/score/getTopByMode",
                             {{"mode", "single"}, {"type", "weekly"}, {"location", "world"}, {"limit", "10"}}, honest);
        std::vector<std::string> scores;
        for (const auto& user : answer.body["data"]["users"]) scores.push_back(user["score"]);
        return scores;
    }
    // The database option goes in front of the command, and runServer waits for the process to
    // end, so the change has been made or refused by the time this returns.
    Finished admin(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {"--database", database});
        return runServer(arguments);
    }
};

TEST_F(Moderation, aBanHidesTheScoresAndRefusesTheTokensUntilItIsLifted) {
    EXPECT_EQ(admin({"--ban", cheaterId}).exitCode, 0);
    EXPECT_EQ(boardBecoming({"500"}), (std::vector<std::string>{"500"}));
    EXPECT_EQ(call(server.port, "/api/v1/user/profile", {}, cheater).status, 403);
    EXPECT_EQ(admin({"--ban", cheaterId}).exitCode, 1) << "banned already";
    EXPECT_EQ(admin({"--unban", cheaterId}).exitCode, 0);
    EXPECT_EQ(boardBecoming({"900", "500"}), (std::vector<std::string>{"900", "500"}));
    EXPECT_EQ(call(server.port, "/api/v1/user/profile", {}, cheater).status, 200);
    EXPECT_EQ(admin({"--ban", "999999"}).exitCode, 1) << "no such account";
}

TEST_F(Moderation, removingScoresAndRevokingTokensTakeEffectAtOnce) {
    EXPECT_EQ(admin({"--remove-scores", cheaterId}).exitCode, 0);
    EXPECT_EQ(boardBecoming({"500"}), (std::vector<std::string>{"500"}));
    EXPECT_EQ(admin({"--revoke-tokens", cheaterId}).exitCode, 0);
    // A revoked token is answered 401, as if unknown, while a banned account's token gets 403. The
    // honest token must still work, which shows that only one account was touched.
    EXPECT_EQ(call(server.port, "/api/v1/user/profile", {}, cheater).status, 401);
    EXPECT_EQ(call(server.port, "/api/v1/user/profile", {}, honest).status, 200);
}

TEST_F(Moderation, unlinkingFreesAnIdentityFromItsSquatter) {
    // Someone tied a player's identity to their own account with their own key.
    TestIdentityKey squatter, player;
    // Both calls claim the same identity, google g-1, and differ only in the account's token and
    // the key that signs the proof. The proof carries the real time because the server is another
    // process with its own clock.
    auto associate = [&](const std::string& token, const TestIdentityKey& key) {
        return call(server.port, "/api/v1/user/associateAccount",
                    {{"platform", "google"},
                     {"platform_id", "g-1"},
                     {"name", ""},
                     {"replace", "from_local"},
                     {"identity_proof", key.proof("google", "g-1", std::stoll(timeNow()))}},
                    token);
    };
    ASSERT_EQ(associate(cheater, squatter).body["result"], "success");
    EXPECT_EQ(associate(honest, player).status, 403) << "the pinned key wins";
    EXPECT_EQ(admin({"--unlink", "google:g-1"}).exitCode, 0);
    EXPECT_EQ(associate(honest, player).body["result"], "success") << "the player pins their own key";
}

} // namespace
} // namespace updraft::server::test
