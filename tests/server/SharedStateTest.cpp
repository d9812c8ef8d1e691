// Two real updraft-server processes on one PostgreSQL database, as behind a load balancer: a
// client may reach either on each request, and both must answer it the same.
#include "IdentityProofs.h"
#include "ServerProcess.h"
#include "TestPostgres.h"

#include "platform/net/FormEncoding.h"
#include "server/CommandLine.h"

#include <gtest/gtest.h>

#include <memory>

namespace updraft::server::test {
namespace {

// Starts two processes with identical flags for each test. What they agree on has to pass through
// the database, since they have no memory in common.
class TwoServers : public ::testing::Test {
protected:
    void SetUp() override {
        UPDRAFT_NEED_POSTGRES(pg);
        // newDatabase() is called once, while the list is built, so both processes get the same
        // URL. Port 0 still gives each its own port. The limits of 6 and 4 are even, so a test can
        // use up half on each server.
        std::vector<std::string> flags = {"--store",
                                          "postgres",
                                          "--database-url",
                                          pg->newDatabase(),
                                          "--port",
                                          "0",
                                          "--no-access-log",
                                          "--failed-auth-limit",
                                          "6",
                                          "--signin-identity-limit",
                                          "4"};
        a = std::make_unique<ServerProcess>(flags);
        b = std::make_unique<ServerProcess>(flags);
    }

    std::string login(ServerProcess& server) {
        return call(server.port, "/api/v1/anonymous", {{"time", timeNow()}}).body["data"]["token"];
    }
    // Works on a copy. The time goes in before the hash because the signature has to cover it.
    static std::map<std::string, std::string> signedFields(std::map<std::string, std::string> fields) {
        fields["time"] = timeNow();
        fields["hash"] = signatureOf(fields, localSigningKey);
        return fields;
    }
    // The identity is the same on every call, so two accounts that use this helper compete for it.
    // The proof is made afresh with the current time, and the request carries no hash.
    Answer associate(ServerProcess& server, const std::string& token, const std::string& replace) {
        return call(server.port, "/api/v1/user/associateAccount",
                    {{"platform", "google"},
                     {"platform_id", "g-1"},
                     {"name", ""},
                     {"replace", replace},
                     {"identity_proof", player.proof("google", "g-1", std::stoll(timeNow()))},
                     {"time", timeNow()}},
                    token);
    }

    std::unique_ptr<ServerProcess> a, b;
    // Makes the proofs for both servers, so neither can tell from the proof which of them was
    // asked before.
    TestIdentityKey player;
};

TEST_F(TwoServers, failedAuthenticationsOnEitherCountTogetherAndValidTokensPassOnBoth) {
    // Taken before the failures begin; it is used again once the address is over its limit.
    std::string token = login(*a);
    // Three rounds with one failure on each server make six. Sending the same bad token to both
    // still counts twice, so the seventh failure gets 429.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(call(a->port, "/api/v1/user/profile", {}, "bad-token-" + std::to_string(i)).status, 401);
        EXPECT_EQ(call(b->port, "/api/v1/user/profile", {}, "bad-token-" + std::to_string(i)).status, 401);
    }
    EXPECT_EQ(call(b->port, "/api/v1/user/profile", {}, "bad-token-x").status, 429)
        << "three failures here and three there make the limit of six";
    EXPECT_EQ(call(a->port, "/api/v1/user/profile", {}, "bad-token-y").status, 429);
    EXPECT_EQ(call(b->port, "/api/v1/user/profile", {}, token).status, 200)
        << "a token made on one server is valid on the other, whatever the address's failures";
}

// SetUp passes no flag for this limit, so the six is the server's own default, and this test has
// to follow if that changes.
TEST_F(TwoServers, anAccountsAnalyticsBatchesOnEitherCountTogether) {
    std::string token = login(*a);
    auto upload = [&](ServerProcess& server, int batch) {
        return call(server.port, "/api/v1/user/analytics",
                    signedFields({{"device", "0123456789abcdef"},
                                  {"batch", std::to_string(batch)},
                                  {"events", R"({"time":"t","service":"engine","event":"gameOver"})"}}),
                    token)
            .status;
    };
    for (int batch = 1; batch <= 3; ++batch) {
        // Odd numbers go to one server and even ones to the other: 1 and 2, then 3 and 4, then 5
        // and 6. No number repeats, so the 429 for 7 and 8 comes from the count and not from a
        // batch seen before.
        EXPECT_EQ(upload(*a, 2 * batch - 1), 200);
        EXPECT_EQ(upload(*b, 2 * batch), 200);
    }
    EXPECT_EQ(upload(*a, 7), 429) << "three batches here and three there make the limit of six";
    EXPECT_EQ(upload(*b, 8), 429);
}

TEST_F(TwoServers, signInsOnEitherCountTogether) {
    // Ties the identity to an account, so that the sign-ins below have one to find. It does not
    // use up the limit, as four sign-ins still pass after it.
    ASSERT_EQ(associate(*a, login(*a), "from_local").body["result"], "success");
    // One proof serves all the sign-ins, so it is not spent by its first use.
    std::string proof = player.proof("google", "g-1", std::stoll(timeNow()));
    auto signIn = [&](ServerProcess& server) {
        return call(server.port, "/api/v1/retrieveAccount",
                    {{"platform", "google"}, {"platform_id", "g-1"}, {"identity_proof", proof}});
    };
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(signIn(*a).status, 200);
        EXPECT_EQ(signIn(*b).status, 200);
    }
    EXPECT_EQ(signIn(*b).status, 429) << "two sign-ins here and two there make the limit of four";
    EXPECT_EQ(signIn(*a).status, 429);
}

TEST_F(TwoServers, aSignedRequestTakenByOneIsAReplayOnTheOther) {
    std::string token = login(*a);
    // Signed once and sent twice unchanged. Calling signedFields() again could give a new time,
    // and with it a different hash and a different request.
    auto fields = signedFields({{"mode", "single"}, {"value", "12"}});
    ASSERT_EQ(call(a->port, "/api/v1/user/score", fields, token).body["result"], "success");
    EXPECT_EQ(call(b->port, "/api/v1/user/score", fields, token).status, 409);
    // Asked of the server that refused the request, so the row it shows was written by the other
    // one.
    Answer board = call(b->port, "/api/v1/score/getTopByMode",
                        {{"mode", "single"}, {"type", "total"}, {"location", "world"}, {"limit", "25"}}, token);
    ASSERT_EQ(board.body["data"]["users"].size(), 1u) << "the score was stored once";
    EXPECT_EQ(board.body["data"]["users"][0]["score"], "12");
}

TEST_F(TwoServers, anAssociationAskedOnOneIsAnsweredOnTheOther) {
    std::string owner = login(*a), fresh = login(*b);
    // Nobody holds the identity yet, so the first association succeeds at once, without a
    // question.
    ASSERT_EQ(associate(*a, owner, "from_backend").body["result"], "success");
    auto progress = signedFields({{"progress", R"({"currency":7})"}});
    progress["progress"] = formEscape(progress["progress"]); // signed as it is, sent escaped
    ASSERT_EQ(call(a->port, "/api/v1/user/progress", progress, owner).body["result"], "success");
    // The name serves as the mark of the owner's account and is compared at the end.
    std::string ownersName = call(a->port, "/api/v1/user/profile", {}, owner).body["data"]["name"];
    EXPECT_EQ(associate(*a, fresh, "from_backend").body["result"], "fail") << "the player is asked first";
    // Repeating the request is the player's consent. It goes to the server that did not ask, which
    // can accept it only by finding the question in the shared store.
    Answer switched = associate(*b, fresh, "from_backend");
    ASSERT_EQ(switched.body["result"], "success") << "the other server knows the question was asked";
    std::string ownersToken = switched.body["data"]["token"];
    // The token from the switch opens the owner's account, not the one made by the second login,
    // and does so on the server that did not issue it.
    EXPECT_EQ(call(a->port, "/api/v1/user/profile", {}, ownersToken).body["data"]["name"], ownersName);
}

} // namespace
} // namespace updraft::server::test
