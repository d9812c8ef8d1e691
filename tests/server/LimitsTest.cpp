// Limits that stop attackers without locking out the players who share their address.
#include "IdentityProofs.h"
#include "ServerFixture.h"

#include "server/api/ScorePace.h"

#include <gtest/gtest.h>

#include <mutex>

namespace updraft::server::test {
namespace {

using Fields = std::map<std::string, std::string>;

// Sends through postSigned because the score call checks a signature;
// badSignaturesCountAgainstTheirAccountOnly shows what a wrong one gets.
Answer score(ServerFixture& server, const std::string& token, int64_t value) {
    return server.postSigned("/api/v1/user/score", {{"mode", "single"}, {"value", std::to_string(value)}}, token);
}

// Returns the scores in the board's own order, as the strings the server sends. An answer without
// users gives an empty list instead of an error.
std::vector<std::string> boardScores(ServerFixture& server, const std::string& token) {
    Answer board = server.post("/api/v1/score/getTopByMode",
                               {{"mode", "single"}, {"type", "total"}, {"location", "world"}, {"limit", "25"}}, token);
    std::vector<std::string> scores;
    for (const auto& user : board.body["data"]["users"]) scores.push_back(user["score"]);
    return scores;
}

TEST(Limits, anAddressFullOfBadTokensNeverLocksOutAValidOne) {
    ServerFixture server({}, {.failedAuthLimit = 3});
    std::string player = server.login();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(server.post("/api/v1/user/profile", {}, std::string(64, 'a')).status, 401);
    // With a limit of 3, the first three guesses get 401 and the fourth 429. The next line needs
    // the token to be checked before the block applies, since both callers share one address.
    EXPECT_EQ(server.post("/api/v1/user/profile", {}, std::string(64, 'a')).status, 429) << "the guesser is stopped";
    EXPECT_EQ(server.post("/api/v1/user/profile", {}, player).status, 200) << "the player behind the same NAT is not";
    server.clock += 61;
    // The end of the window brings back 401, not access: the count is cleared, the token is as
    // wrong as before.
    EXPECT_EQ(server.post("/api/v1/user/profile", {}, std::string(64, 'a')).status, 401) << "the window ended";
}

// Ten sign-ins run against a limit of 3. If "not_found" counted as a failed attempt, the fourth
// new player would be turned away. A new key and id each time keep the limit per identity out of
// it.
TEST(Limits, firstSignInsOfNewIdentitiesAreNotFailures) {
    ServerFixture server({}, {.failedAuthLimit = 3});
    for (int i = 0; i < 10; ++i) {
        TestIdentityKey key;
        std::string id = "g-new-" + std::to_string(i);
        Answer answer = server.post(
            "/api/v1/retrieveAccount",
            {{"platform", "google"}, {"platform_id", id}, {"identity_proof", key.proof("google", id, server.clock)}});
        EXPECT_EQ(answer.body["result"], "not_found") << i;
    }
}

// Bad proofs are limited per address, but a valid proof from the same address is always taken:
// neither the victim's sign-in nor a new player's first one may be refused for others' failures.
TEST(Limits, badProofsFromAnAddressNeverLockOutAValidOne) {
    ServerFixture server({}, {.failedAuthLimit = 5});
    TestIdentityKey victim;
    std::string victimToken = server.login();
    ASSERT_EQ(server
                  .post("/api/v1/user/associateAccount",
                        {{"platform", "google"},
                         {"platform_id", "g-victim"},
                         {"name", "Victim"},
                         {"replace", "from_local"},
                         {"identity_proof", victim.proof("google", "g-victim", server.clock)}},
                        victimToken)
                  .body["result"],
              "success");
    auto retrieve = [&](const std::string& id, const std::string& proof) {
        return server.post("/api/v1/retrieveAccount",
                           {{"platform", "google"}, {"platform_id", id}, {"identity_proof", proof}});
    };
    int refusedAsBlocked = 0;
    // The comparison adds 1 for a 429 and 0 otherwise. With 5 failures allowed, about 26 of the 31
    // should be blocked; the check asks for more than 20 and so does not fix the exact number.
    for (int i = 0; i < 31; ++i) refusedAsBlocked += retrieve("g-victim", "not-a-proof").status == 429;
    EXPECT_GT(refusedAsBlocked, 20) << "the bad proofs are stopped";
    // Sent while the address is blocked, so the proof has to be verified before the block is
    // applied.
    Answer victimsOwn = retrieve("g-victim", victim.proof("google", "g-victim", server.clock));
    EXPECT_EQ(victimsOwn.status, 200);
    EXPECT_EQ(victimsOwn.body["result"], "success") << "the victim signs in from the same address";
    TestIdentityKey newcomer;
    Answer first = retrieve("g-newcomer", newcomer.proof("google", "g-newcomer", server.clock));
    EXPECT_EQ(first.status, 200);
    EXPECT_EQ(first.body["result"], "not_found") << "a new player's first sign-in goes on to the first entry";
    // The two valid sign-ins in between must not reset the count of failures.
    EXPECT_EQ(retrieve("g-victim", "not-a-proof").status, 429) << "while the bad ones stay stopped";
}

TEST(Limits, badSignaturesCountAgainstTheirAccountOnly) {
    ServerFixture server({}, {.failedAuthLimit = 3});
    std::string forger = server.login(), honest = server.login();
    // The value and time are ordinary, which leaves the hash as the reason for refusal.
    Fields forged{{"mode", "single"}, {"value", "10"}, {"time", std::to_string(server.clock.load())}};
    forged["hash"] = std::string(32, '0');
    for (int i = 0; i < 3; ++i) EXPECT_EQ(server.post("/api/v1/user/score", forged, forger).status, 403);
    // The account's fourth bad signature is stopped. The block covers signed calls of this
    // account; the lines below show that neither its other calls nor its neighbours are touched.
    EXPECT_EQ(server.post("/api/v1/user/score", forged, forger).status, 429);
    EXPECT_EQ(score(server, honest, 10).status, 200) << "another account from the same address";
    EXPECT_EQ(server.post("/api/v1/user/profile", {}, forger).status, 200) << "unsigned calls still work";
}

TEST(Limits, anonymousSignUpsPerAddressAreCapped) {
    ServerFixture server({}, {.signupLimit = 3});
    for (int i = 0; i < 3; ++i) EXPECT_EQ(server.post("/api/v1/anonymous", {}).status, 200);
    Answer refused = server.post("/api/v1/anonymous", {});
    EXPECT_EQ(refused.status, 429);
    // A refused sign-up must not hand out a token.
    EXPECT_FALSE(refused.body.contains("data"));
    // One second more than an hour, so the window has surely ended.
    server.clock += 3601;
    EXPECT_EQ(server.post("/api/v1/anonymous", {}).status, 200);
}

TEST(Limits, scoresPerAccountAreCapped) {
    ServerFixture server({}, {.scoreLimit = 5});
    std::string player = server.login(), other = server.login();
    for (int i = 0; i < 5; ++i) ASSERT_EQ(score(server, player, 10 + i).status, 200) << i;
    EXPECT_EQ(score(server, player, 100).status, 429);
    EXPECT_EQ(score(server, other, 100).status, 200);
    // The player's accepted scores were 10 to 14, and the board keeps the best one for an account.
    // A single "100", from the other player, shows that the refused 100 was not ranked.
    EXPECT_EQ(boardScores(server, player), (std::vector<std::string>{"100", "14"}));
}

TEST(Limits, progressSavesPerAccountAreCapped) {
    ServerFixture server({}, {.progressLimit = 3});
    std::string player = server.login(), other = server.login();
    auto save = [&](const std::string& token, int gems) {
        return server.postSigned("/api/v1/user/progress", {{"progress", "{\"gems\":" + std::to_string(gems) + "}"}},
                                 token);
    };
    for (int i = 0; i < 3; ++i) ASSERT_EQ(save(player, i).status, 200) << i;
    // The fourth save within the window. The stored value must stay at gems 2 from the last
    // accepted save, so the limit has to be checked before anything is written.
    Answer refused = save(player, 99);
    EXPECT_EQ(refused.status, 429);
    EXPECT_EQ(refused.body["message"], "too many progress saves; try again later");
    EXPECT_EQ(server.get("/api/v1/user/progress", {}, player).body["progress"], "{\"gems\":2}") << "nothing stored";
    EXPECT_EQ(save(other, 5).status, 200) << "another account";
    server.clock += 61;
    EXPECT_EQ(save(player, 100).status, 200) << "the window ended";
}

TEST(ScoreRule, theLevelsPaceIsSixtyFramesPlusTheFastestBalloon) {
    // Two levels go in, but only one contribution is added to the 60. The result is a
    // floating-point number, hence the tolerance.
    EXPECT_NEAR(pointsPerSecond(R"({"levels": [{"balloonSpeed": 2, "maxVelocity": 0.5},
                                               {"balloonSpeed": 4, "maxVelocity": 0.7}]})"),
                60 + 7 + 0.2, 1e-6);
    // A range instead of an exact value, so the check holds for different level data as long as
    // the pace stays plausible.
    EXPECT_GT(builtInPointsPerSecond(), 60);
    EXPECT_LT(builtInPointsPerSecond(), 100);
    // Without levels there is no pace to derive, and the function throws instead of falling back
    // to 60.
    EXPECT_THROW(pointsPerSecond(R"({"levels": []})"), std::runtime_error);
}

// Runs a server that allows 100 points a second with 10 s of slack and collects its log lines. The
// mutex and the list must be declared before the server: its log callback uses both, and members
// are destroyed in reverse order, so the server is gone before they are. The callback can run on
// another thread than the test, which is why it locks.
class PlausibleScores : public ::testing::Test {
protected:
    std::mutex lock;
    std::vector<std::string> logged;
    ServerFixture server{{}, {.scoreRule = {100, 10}, .log = [this](const std::string& line) {
                                  std::lock_guard guard(lock);
                                  logged.push_back(line);
                              }}};
    // Signing up starts the time from which the first score is judged.
    std::string player = server.login();
};

TEST_F(PlausibleScores, theLargestNumberIsRefusedLoggedAndNeverRanked) {
    // The largest signed 32-bit number is still well-formed, so it gets past the parsing of
    // numbers and fails on the pace: 422, not a formal error.
    Answer answer = score(server, player, 2147483647);
    EXPECT_EQ(answer.status, 422);
    EXPECT_TRUE(boardScores(server, player).empty());
    // Locked only after the last request. The log callback takes the same mutex, so holding it
    // during a call that logs would leave the server waiting for the test and the test for the
    // server.
    std::lock_guard guard(lock);
    // ASSERT, because the next line reads logged[0] and needs it to exist.
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("2147483647"), std::string::npos) << logged[0];
}

TEST_F(PlausibleScores, aScoreIsBoundedByTheTimeSinceThePreviousOne) {
    // 10 s of slack at 100 points a second right after sign-up.
    EXPECT_EQ(score(server, player, 1001).status, 422);
    // Exactly the bound: no time has passed, so 10 s of slack at 100 points gives 1000, and the
    // 1001 above was one too many. The refused claim must not have used up the allowance.
    EXPECT_EQ(score(server, player, 1000).status, 200);
    server.clock += 30;
    // After 30 s the bound is 1000 + 30 * 100 = 4000, one less than this claim. If the slack were
    // granted again, it would be 5000.
    EXPECT_EQ(score(server, player, 4001).status, 422) << "1000 + 30 s of climbing: the first score took the slack";
    // A revived run carries its score on: the restored score, then more on top of it.
    EXPECT_EQ(score(server, player, 1000).status, 200);
    server.clock += 20;
    // Climbing for 20 s from 1000 would reach just 3000, so 3900 passes only because time before
    // the repeated 1000 still counts. Repeating a score must therefore not throw away what the run
    // had left.
    EXPECT_EQ(score(server, player, 3900).status, 200);
    EXPECT_EQ(boardScores(server, player), (std::vector<std::string>{"3900"}));
}

// Submitting every few seconds the most the rule allows must not add the slack each time: over a
// minute of such submissions the score stays within a minute of climbing plus the slack once.
TEST_F(PlausibleScores, aChainOfSubmissionsCannotSpendTheSlackAgain) {
    int64_t best = 0;
    for (int i = 0; i < 12; ++i) {
        // The first claim is 1500 at 0 s, over the 1000 allowed, and is refused. A refused claim
        // leaves best unchanged, so the same number is tried again 5 s later, when more time has
        // passed.
        int64_t claim = best + 15 * 100; // 5 s of climbing and the 10 s of slack again
        if (score(server, player, claim).status == 200) best = claim;
        server.clock += 5;
    }
    // Twelve claims at steps of 5 s run from 0 to 55 s, which gives an upper bound of 65 * 100 =
    // 6500.
    EXPECT_LE(best, (55 + 10) * 100) << "the last claim came 55 s in; the slack counts once (each time: 18,000)";
    // The lower bound of 5500 would be missed if refused claims used up time the player has really
    // played.
    EXPECT_GE(best, 55 * 100) << "a player climbing at the pace is never held back";
}

// Sign-ins from behind a proxy that names the client's address, as a load balancer does.
Answer signInFrom(ServerFixture& server, const std::string& address, const std::string& platformId,
                  const std::string& proof) {
    httplib::Client client("127.0.0.1", server.port());
    auto result =
        client.Post("/api/v1/retrieveAccount", {{"X-Forwarded-For", address}},
                    httplib::Params{{"platform", "google"}, {"platform_id", platformId}, {"identity_proof", proof}});
    // The result is empty when the connection fails, and reading it would then be undefined, so
    // this throws and the test fails with a message.
    if (!result) throw std::runtime_error("no answer");
    // Parsing with exceptions off turns a body that is not JSON into a discarded value, so the
    // status can still be checked.
    return {result->status, nlohmann::json::parse(result->body, nullptr, false)};
}

// A sign-in issues a token, and a desktop proof can be sent again as it is: sign-ins are bounded
// per identity and per address, and neither bound holds up another player elsewhere.
TEST(Limits, aReplayedProofSignsInOnlyUpToItsLimitsWhileOthersStillSignIn) {
    HttpServer::Options behindProxy;
    behindProxy.trustedProxies = {"127.0.0.1"};
    ServerFixture server(behindProxy, {.signinIdentityLimit = 3, .signinAddressLimit = 5});
    // The keys are kept because a later proof must come from the key the identity was tied with.
    // They are held by pointer since TestIdentityKey cannot be copied.
    std::map<std::string, std::unique_ptr<TestIdentityKey>> keys;
    // Gives each id its own key and its own new account. ASSERT returns from the lambda alone, so
    // a failure is recorded but the outer test goes on.
    auto tie = [&](const std::string& id) {
        keys[id] = std::make_unique<TestIdentityKey>();
        Answer tied = server.post("/api/v1/user/associateAccount",
                                  {{"platform", "google"},
                                   {"platform_id", id},
                                   {"name", ""},
                                   {"replace", "from_local"},
                                   {"identity_proof", keys[id]->proof("google", id, server.clock)}},
                                  server.login());
        ASSERT_EQ(tied.body["result"], "success") << id;
    };
    for (const char* id : {"g-victim", "g-other", "g-1", "g-2", "g-3", "g-4", "g-5"}) tie(id);

    // Signed once and sent unchanged each time, as a copied proof would be.
    std::string replayed = keys["g-victim"]->proof("google", "g-victim", server.clock);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(signInFrom(server, "203.0.113.7", "g-victim", replayed).status, 200) << i;
    Answer refused = signInFrom(server, "203.0.113.7", "g-victim", replayed);
    EXPECT_EQ(refused.status, 429) << "past the identity's limit";
    EXPECT_EQ(refused.body["message"], "too many sign-ins; try again later");
    // A new address with no sign-ins of its own, so this 429 can come only from the identity's
    // count, which follows the identity across addresses.
    EXPECT_EQ(signInFrom(server, "203.0.113.8", "g-victim", replayed).status, 429) << "from any address";
    Answer other =
        signInFrom(server, "198.51.100.9", "g-other", keys["g-other"]->proof("google", "g-other", server.clock));
    EXPECT_EQ(other.status, 200);
    EXPECT_EQ(other.body["result"], "success") << "another identity from another address still signs in";

    // One address signing in as many identities is bounded too, each identity under its own limit.
    for (int i = 1; i <= 5; ++i) {
        std::string id = "g-" + std::to_string(i);
        EXPECT_EQ(signInFrom(server, "192.0.2.1", id, keys[id]->proof("google", id, server.clock)).status, 200) << id;
    }
    // The sixth sign-in from this address. g-other has used one of its 3 so far, so the address's
    // limit of 5 is what stops it.
    EXPECT_EQ(
        signInFrom(server, "192.0.2.1", "g-other", keys["g-other"]->proof("google", "g-other", server.clock)).status,
        429)
        << "past the address's limit";

    server.clock += 3600;
    // Needs a new proof as well as a new window: the replayed one is an hour old by now and would
    // be refused for its age.
    EXPECT_EQ(signInFrom(server, "203.0.113.7", "g-victim", keys["g-victim"]->proof("google", "g-victim", server.clock))
                  .status,
              200)
        << "the next hour signs in again";
}

// A token lasts 180 days from its last use: a player who keeps playing stays signed in however
// old the sign-in, a device left unused for longer is refused with the text the game signs in
// again on.
TEST(Tokens, expireAfterTheirLifetimeWithoutUseAndStayWhileUsed) {
    ServerFixture server;
    constexpr int64_t day = 24 * 3600;
    std::string played = server.login();
    std::string leftAlone = server.login();
    server.clock += 100 * day;
    // This score is the use that keeps the token going; the days below are counted from here.
    ASSERT_EQ(score(server, played, 1).status, 200) << "a run's score, 100 days in";
    server.clock += 170 * day;
    // Day 270 is 170 days after the score, within the 180. The token left alone has had no use
    // since day 0 and is refused at the same moment.
    EXPECT_EQ(server.post("/api/v1/user/profile", {}, played).status, 200) << "270 days after its sign-in";
    Answer expired = server.post("/api/v1/user/profile", {}, leftAlone);
    EXPECT_EQ(expired.status, 401) << "270 days unused";
    EXPECT_EQ(expired.body["message"], "401 Unauthorized");
    server.clock += 11 * day;
    // Day 281 is 181 days after the score on day 100. The profile call on day 270 did not extend
    // the token: had it counted as a use, a mere 11 days would have passed and this would be 200.
    EXPECT_EQ(server.post("/api/v1/user/profile", {}, played).status, 401) << "181 days after its last use";
    EXPECT_EQ(server.post("/api/v1/user/profile", {}, server.login()).status, 200) << "a new sign-in";
}

} // namespace
} // namespace updraft::server::test
