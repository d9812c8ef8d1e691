/*
 * Sends requests to the server's HTTP endpoints and checks the status, the JSON answer and what
 * later reads then show. Helpers in a shared fixture fill in the form fields, and take times and
 * identity proofs from the fixture's clock, which tests move by hand to reach expiries and the
 * turn of the week. The association tests build on that with two accounts, one of which must hold
 * the identity and saved progress before a test begins. One test sets up its own server instead,
 * because it has to hold a store read halfway while other requests run.
 */
#include "IdentityProofs.h"
#include "ServerFixture.h"

#include <gtest/gtest.h>

#include <future>

namespace updraft::server::test {
namespace {

using Fields = std::map<std::string, std::string>;

// Each test gets its own server, accounts and clock, so a test may move time or use up a player's
// rename without affecting another.
class Endpoints : public ::testing::Test {
protected:
    ServerFixture server;
    // Time fields come from the fixture's clock and not the system's, so they follow when a test
    // moves it.
    std::string now() const { return std::to_string(server.clock.load()); }
    // No time is given here although the endpoint demands one: postSigned supplies it along with
    // the hash. A time already among the fields is kept, which the tests of old and future
    // requests rely on.
    Answer score(const std::string& token, const std::string& value, const std::string& mode = "single") {
        return server.postSigned("/api/v1/user/score", {{"mode", mode}, {"value", value}}, token);
    }
    // The limit is text so that it goes into the form as it is; the server refuses 0 and 101, so
    // the default of 25 is well inside the range.
    Answer board(const std::string& token, const std::string& type, const std::string& limit = "25") {
        return server.post(
            "/api/v1/score/getTopByMode",
            {{"mode", "single"}, {"type", type}, {"location", "world"}, {"limit", limit}, {"time", now()}}, token);
    }
    Answer rename(const std::string& token, const std::string& name) {
        return server.post("/api/v1/user/name", {{"name", name}, {"time", now()}}, token);
    }
    // The player's desktop identity key; every install of the same player holds it.
    TestIdentityKey player;
    // `origin` empty: sent without one, as older games do.
    Answer associate(const std::string& token, const std::string& id, const std::string& replace,
                     const TestIdentityKey* key = nullptr, const std::string& origin = "") {
        // The proof covers the platform, the id and the current clock, so it is made anew for each
        // call and stays fresh after a test moves time. Without a key the shared player's is used,
        // which makes two accounts look like two installs of one person.
        Fields fields{{"platform", "google"},
                      {"platform_id", id},
                      {"name", ""},
                      {"replace", replace},
                      {"identity_proof", (key ? *key : player).proof("google", id, server.clock)},
                      {"time", now()}};
        // The field is left out entirely when empty; an unknown value is refused with 400, so
        // leaving it out and sending something else are different cases.
        if (!origin.empty()) fields["origin"] = origin;
        return server.post("/api/v1/user/associateAccount", fields, token);
    }
    // No token is sent: a new install has none yet, and the identity proof alone has to show whose
    // account it is.
    Answer retrieve(const std::string& id, const TestIdentityKey* key = nullptr) {
        return server.post("/api/v1/retrieveAccount",
                           {{"platform", "google"},
                            {"platform_id", id},
                            {"identity_proof", (key ? *key : player).proof("google", id, server.clock)}});
    }
    Answer saveProgress(const std::string& token, const std::string& progress) {
        return server.postSigned("/api/v1/user/progress", {{"progress", progress}}, token);
    }
    // Names keep the order of the answer, so comparing the list with an expected one checks the
    // ranking too.
    std::vector<std::string> boardNames(const Answer& answer) {
        std::vector<std::string> names;
        for (const auto& user : answer.body["data"]["users"]) names.push_back(user["name"]);
        return names;
    }
};

TEST_F(Endpoints, anonymousLoginGivesARandomTokenAndAGeneratedName) {
    Answer first = server.post("/api/v1/anonymous", {{"time", now()}});
    Answer second = server.post("/api/v1/anonymous", {{"time", now()}});
    ASSERT_EQ(first.status, 200);
    EXPECT_EQ(first.body["result"], "success");
    std::string token = first.body["data"]["token"];
    EXPECT_EQ(token.size(), 64u);
    EXPECT_NE(token, second.body["data"]["token"]);
    EXPECT_FALSE(first.body["data"]["user"]["name"].get<std::string>().empty());
    // The token is sent back and must lead to the name given at login, which ties the token to the
    // account just created.
    Answer profile = server.post("/api/v1/user/profile", {{"time", now()}}, token);
    EXPECT_EQ(profile.body["data"]["name"], first.body["data"]["user"]["name"]);
}

TEST_F(Endpoints, tokenEndpointsRefuseMissingAndWrongTokens) {
    std::string token = server.login();
    std::string wrong = token;
    // Choosing between a and b guarantees a change whatever the first character was. The result
    // has the right length and a single wrong character, so a check of length alone would let it
    // through.
    wrong[0] = wrong[0] == 'a' ? 'b' : 'a';
    for (const std::string& bad : {std::string(), wrong, std::string("short"), token + "0"}) {
        Answer answer = rename(bad, "Someone");
        EXPECT_EQ(answer.status, 401) << bad;
        EXPECT_EQ(answer.body["message"], "401 Unauthorized");
    }
    // The same request with the true token works, so the refusals above were about the token and
    // not the name.
    EXPECT_EQ(rename(token, "Someone").status, 200);
}

TEST_F(Endpoints, theFirstNameIsFreeThenOneRenameThenRefused) {
    std::string token = server.login();
    // The count starts at the second name: Ann gives 0, Bea gives 1 and Cid is refused with 409.
    Answer chosen = rename(token, "Ann");
    EXPECT_EQ(chosen.body["data"]["name"], "Ann");
    EXPECT_EQ(chosen.body["data"]["changedName"], 0);
    Answer renamed = rename(token, "Bea");
    EXPECT_EQ(renamed.status, 200);
    EXPECT_EQ(renamed.body["data"]["changedName"], 1);
    Answer refused = rename(token, "Cid");
    EXPECT_EQ(refused.status, 409);
    EXPECT_EQ(refused.body["result"], "fail");
    EXPECT_FALSE(refused.body["message"].get<std::string>().empty());
    // Read back from the profile, since a refusal that still stored Cid would not show in its own
    // answer.
    EXPECT_EQ(server.post("/api/v1/user/profile", {}, token).body["data"]["name"], "Bea");
}

TEST_F(Endpoints, badFieldsGet400AndChangeNothing) {
    std::string token = server.login();
    // Taking the free first name now means that any bad rename let through below would raise
    // changedName to 1 as well as replace Ann.
    rename(token, "Ann");
    // Bodies are written out already encoded, because a map of fields could hold neither a
    // repeated field nor a chosen encoding such as %0A for a line break.
    struct Case {
        std::string path;
        std::string body;
        const char* why;
    } cases[] = {
        {"/api/v1/user/name", "name=" + std::string(25, 'x'), "a name too long"},
        {"/api/v1/user/name", "name=a%0Ab", "a name with a line break"},
        {"/api/v1/user/name", "name=Bea&name=Cid", "a repeated field"},
        {"/api/v1/user/name", "name=Bea&admin=1", "a field the endpoint does not take"},
        {"/api/v1/user/name", "", "a missing field"},
        {"/api/v1/user/name", "name=Bea&time=12a", "a time that is not a number"},
        {"/api/v1/user/onesignal", "onesignalid=a%20b", "a push id with a blank"},
        {"/api/v1/score/getTopByMode", "mode=single&type=daily&location=world&limit=25", "an unknown board"},
        {"/api/v1/score/getTopByMode", "mode=single&type=weekly&location=world&limit=101", "a limit too large"},
        {"/api/v1/score/getTopByMode", "mode=single&type=weekly&location=world&limit=0", "a zero limit"},
        {"/api/v1/score/getTopByMode", "mode=SINGLE%27--&type=weekly&location=world&limit=5", "a mode with quotes"},
        {"/api/v1/user/associateAccount", "platform=google&platform_id=x&name=&replace=maybe", "an unknown replace"},
    };
    for (const auto& c : cases) {
        Answer answer = server.postRaw(c.path, c.body, token);
        EXPECT_EQ(answer.status, 400) << c.why;
        EXPECT_EQ(answer.body["result"], "fail") << c.why;
        EXPECT_TRUE(answer.body["message"].is_string()) << c.why;
    }
    // One look at the end covers all the cases: a single request that was refused but still
    // applied would show in the name, the count or the push id.
    Answer profile = server.post("/api/v1/user/profile", {}, token);
    EXPECT_EQ(profile.body["data"]["name"], "Ann");
    EXPECT_EQ(profile.body["data"]["changedName"], 0);
    EXPECT_EQ(profile.body["data"]["onesignal_id"], "");
}

TEST_F(Endpoints, pushIdIsStored) {
    std::string token = server.login();
    EXPECT_EQ(server.post("/api/v1/user/onesignal", {{"onesignalid", "0f8e2c1a-77aa"}, {"time", now()}}, token).status,
              200);
    EXPECT_EQ(server.post("/api/v1/user/profile", {}, token).body["data"]["onesignal_id"], "0f8e2c1a-77aa");
}

// A device whose subscription ended reports an empty id: the stale one must not stay.
TEST_F(Endpoints, anEmptyPushIdClearsTheStoredOne) {
    std::string token = server.login();
    // An id is stored first because a new account may have an empty one anyway, and then clearing
    // would prove nothing.
    server.post("/api/v1/user/onesignal", {{"onesignalid", "0f8e2c1a-77aa"}, {"time", now()}}, token);
    Answer cleared = server.post("/api/v1/user/onesignal", {{"onesignalid", ""}, {"time", now()}}, token);
    EXPECT_EQ(cleared.status, 200);
    EXPECT_EQ(cleared.body["result"], "success");
    EXPECT_EQ(server.post("/api/v1/user/profile", {}, token).body["data"]["onesignal_id"], "");
}

TEST_F(Endpoints, signedScoreIsCheckedStrictly) {
    std::string token = server.login();
    EXPECT_EQ(score(token, "120").body["result"], "success");

    Fields fields{{"mode", "single"}, {"value", "500"}, {"time", now()}};
    Fields forged{{"mode", "single"}, {"value", "9999"}, {"time", now()}};
    // The hash fits these very fields and only the key differs, so the 403 can come from nothing
    // but the key.
    forged["hash"] = signatureOf(forged, "another-key");
    EXPECT_EQ(server.post("/api/v1/user/score", forged, token).status, 403) << "signed with another key";

    Fields stale = fields;
    // The window is 300 s to either side, and the edge belongs to it: 301 s old or ahead is
    // refused, exactly 300 s old is taken.
    stale["time"] = std::to_string(server.clock - 301);
    EXPECT_EQ(server.postSigned("/api/v1/user/score", stale, token).status, 403) << "301 s old";
    stale["time"] = std::to_string(server.clock + 301);
    EXPECT_EQ(server.postSigned("/api/v1/user/score", stale, token).status, 403) << "301 s ahead";
    stale["time"] = std::to_string(server.clock - 300);
    EXPECT_EQ(server.postSigned("/api/v1/user/score", stale, token).status, 200) << "300 s old is still inside";

    Fields extended = fields;
    // The extra field is signed along with the rest, so the hash is right and the 400 is about the
    // field itself.
    extended["value2"] = "9";
    EXPECT_EQ(server.postSigned("/api/v1/user/score", extended, token).status, 400) << "an extra field";
    Fields noTime{{"mode", "single"}, {"value", "500"}};
    // Signed by hand, because postSigned would add the missing time and the case would vanish.
    noTime["hash"] = signatureOf(noTime);
    EXPECT_EQ(server.post("/api/v1/user/score", noTime, token).status, 400) << "no time";
    Fields negative{{"mode", "single"}, {"value", "-5"}, {"time", now()}};
    EXPECT_EQ(server.postSigned("/api/v1/user/score", negative, token).status, 400) << "a negative score";
    Fields fraction{{"mode", "single"}, {"value", "12.5"}, {"time", now()}};
    EXPECT_EQ(server.postSigned("/api/v1/user/score", fraction, token).status, 400) << "a fraction";

    // This differs from the accepted 300-second-old request only in its time, which is enough for
    // another hash, so the first send is new and only the second is a replay.
    Fields once = fields;
    once["hash"] = signatureOf(fields);
    EXPECT_EQ(server.post("/api/v1/user/score", once, token).status, 200);
    Answer replay = server.post("/api/v1/user/score", once, token);
    EXPECT_EQ(replay.status, 409) << "the same signed request twice";

    // The account had 120 and then 500 twice accepted, yet it holds a single row, and the score in
    // it is text.
    std::vector<std::string> names = boardNames(board(token, "total"));
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(board(token, "total").body["data"]["users"][0]["score"], "500") << "the refused 9999s never counted";
}

TEST_F(Endpoints, boardsRankHigherFirstThenWhoReachedItFirst) {
    std::string ann = server.login(), bea = server.login(), cid = server.login();
    rename(ann, "Ann");
    rename(bea, "Bea");
    rename(cid, "Cid");
    score(bea, "300");
    // The clock has to move between scores, or Bea's and Ann's equal 300s would carry the same
    // time and nothing would decide their order.
    server.clock += 1;
    score(ann, "300"); // equal, but later
    server.clock += 1;
    score(cid, "100");
    score(cid, "400");
    server.clock += 1;
    // If a repeated best moved the time forward, Bea's would now be later than Ann's and the two
    // would swap places.
    score(bea, "300"); // equal to its own best: keeps the earlier place

    Answer answer = board(ann, "total");
    EXPECT_EQ(boardNames(answer), (std::vector<std::string>{"Cid", "Bea", "Ann"}));
    EXPECT_EQ(answer.body["data"]["users"][0]["score"], "400") << "the best score, not the latest";
    EXPECT_EQ(answer.body["data"]["users"][2]["isCurrentUser"], true);
    EXPECT_EQ(answer.body["data"]["users"][0]["isCurrentUser"], false);
    EXPECT_EQ(answer.body["data"]["rank"], 3);
    // With a limit of 2 the caller in third place falls off the list, and the rank becomes 0
    // instead of 3.
    EXPECT_EQ(boardNames(board(ann, "total", "2")), (std::vector<std::string>{"Cid", "Bea"}));
    EXPECT_EQ(board(ann, "total", "2").body["data"]["rank"], 0) << "not on the board";
}

TEST(RemoteStore, aBoardWaitingForTheDatabaseHoldsUpNoEventLoop) {
    // One event loop, and a board read held in the store as a slow database would hold it.
    std::promise<void> readStarted, release;
    // Declared before the server, so the promises and the flag outlive it: the hook refers to them
    // and may run for as long as the server does.
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> holding{true};
    // With a single loop thread, a board read that ran on it would stop every other request, which
    // makes the fault visible at once.
    ServerFixture server({.threads = 1, .remoteStore = true}, {}, {.afterBoardRead = [&] {
                             // Only the first board read is held. Later ones return here, which
                             // also keeps set_value from being called twice, as that would throw.
                             if (!holding.exchange(false)) return;
                             readStarted.set_value();
                             released.wait();
                         }});
    std::string token = server.login(), otherToken = server.login();
    // Each call makes its own client and connection, so no request queues behind the held one. The
    // five-second timeout turns a blocked loop into an empty result instead of a test that hangs.
    auto client = [&] {
        auto c = std::make_unique<httplib::Client>("127.0.0.1", server.port());
        c->set_read_timeout(std::chrono::seconds(5));
        return c;
    };
    int boardStatus = 0;
    std::thread reader([&] {
        auto board = client()->Post("/api/v1/score/getTopByMode", {{"Authorization", "Bearer " + token}},
                                    "limit=25&location=world&mode=single&time=1&type=total",
                                    "application/x-www-form-urlencoded");
        boardStatus = board ? board->status : 0;
    });
    // The other requests must not start before the read is really being held, or they could pass
    // without meeting it.
    readStarted.get_future().wait();
    // The loop still answers the health check and another player's reads meanwhile.
    auto health = client()->Get("/healthz");
    auto profile = client()->Post("/api/v1/user/profile", {{"Authorization", "Bearer " + otherToken}}, "time=1",
                                  "application/x-www-form-urlencoded");
    // Release and join come before the assertions: a failing ASSERT leaves the function, and
    // destroying a thread that was not joined ends the whole process. The join also makes
    // boardStatus ready to read.
    release.set_value();
    reader.join();
    ASSERT_TRUE(health && profile) << "the event loop waited for the held board";
    EXPECT_EQ(health->status, 200);
    EXPECT_EQ(profile->status, 200);
    EXPECT_EQ(boardStatus, 200);
}

TEST_F(Endpoints, theWeeklyBoardStartsAfreshAtMondayMidnightUtc) {
    constexpr int64_t nextMonday = 1766966400; // 2025-12-29 00:00:00 UTC
    std::string ann = server.login(), bea = server.login();
    rename(ann, "Ann");
    rename(bea, "Bea");
    // One second before midnight is Sunday 23:59:59, the last moment of the old week.
    server.clock = nextMonday - 1;
    score(ann, "900");
    EXPECT_EQ(boardNames(board(ann, "weekly")), (std::vector<std::string>{"Ann"}));
    // Exactly midnight already counts as the new week. Ann's 900 leaves the weekly board but stays
    // on the total one, where it still ranks above Bea's 50.
    server.clock = nextMonday;
    EXPECT_TRUE(boardNames(board(ann, "weekly")).empty()) << "Sunday's score is last week's";
    score(bea, "50");
    EXPECT_EQ(boardNames(board(ann, "weekly")), (std::vector<std::string>{"Bea"}));
    EXPECT_EQ(boardNames(board(ann, "total")), (std::vector<std::string>{"Ann", "Bea"}));
}

TEST_F(Endpoints, progressIsSignedAndReadBack) {
    std::string token = server.login();
    // Having nothing saved is not an HTTP error: the status is 200 and only the result differs
    // from success.
    Answer none = server.get("/api/v1/user/progress", {{"time", now()}}, token);
    EXPECT_EQ(none.status, 200);
    EXPECT_NE(none.body["result"], "success");
    const std::string progress = R"({"currency":12,"skinOwned":["MainSkin"]})";
    Answer saved = saveProgress(token, progress);
    EXPECT_EQ(saved.body["result"], "success");
    // The progress comes back as the very text that was sent, not as a nested object, so even the
    // order of its keys is kept.
    EXPECT_EQ(saved.body["progress"], progress);
    Answer read = server.get("/api/v1/user/progress", {{"time", now()}}, token);
    EXPECT_EQ(read.body["progress"], progress);

    // Valid JSON, but an array: the outermost value must be an object.
    EXPECT_EQ(saveProgress(token, "[1]").status, 400);
    // The brackets are balanced, so this is valid JSON too, and what gets it refused is the
    // nesting, 40 arrays deep.
    EXPECT_EQ(saveProgress(token, "{\"a\":" + std::string(40, '[') + std::string(40, ']') + "}").status, 400);
    Fields unsigned_{{"progress", "{}"}, {"time", now()}, {"hash", std::string(32, '0')}};
    EXPECT_EQ(server.post("/api/v1/user/progress", unsigned_, token).status, 403);
    // Read again after the three refused saves, to show that none of them replaced the first.
    EXPECT_EQ(server.get("/api/v1/user/progress", {}, token).body["progress"], progress);
}

TEST_F(Endpoints, configurationNeedsNoToken) {
    // Only this value is put into the store. The other three are expected without being set, so
    // they have to come from the server's defaults.
    server.store().setConfig("show_ads", "3");
    Answer answer = server.post("/api/v1/user/config", {{"time", now()}});
    ASSERT_EQ(answer.body["result"], "success");
    std::map<std::string, std::string> values;
    for (const auto& entry : answer.body["data"]) values[entry["key"]] = entry["value"];
    EXPECT_EQ(values["show_ads"], "3");
    EXPECT_EQ(values["show_ads_time_seconds"], "120");
    EXPECT_EQ(values["show_ads_non_skippable"], "2");
    EXPECT_EQ(values["show_ads_skippable"], "10");

    std::string token = server.login();
    Answer two = server.post("/api/v1/user/keysConfig", {{"keys", "show_ads,show_ads_skippable"}}, token);
    // The keys go in one field, separated by a comma, and only those asked for come back.
    EXPECT_EQ(two.body["data"].size(), 2u);
    EXPECT_EQ(server.post("/api/v1/user/keyConfig", {{"key", "show_ads"}}, token).body["data"]["value"], "3");
}

TEST_F(Endpoints, otherEndpointsAnswerWithAMessageAndNoSuccess) {
    std::string token = server.login();
    for (const char* path : {"/api/v1/user/winBox", "/api/v1/facebook", "/api/v1/user/getTrophies",
                             "/api/v1/user/updateMultiplayerScore", "/api/v1/user/inventory"}) {
        Answer answer = server.post(path, {{"time", now()}}, token);
        EXPECT_NE(answer.body["result"], "success") << path;
        EXPECT_TRUE(answer.body["message"].is_string()) << path;
    }
    EXPECT_EQ(server.post("/api/v1/nothing", {}).status, 404);
    // The path exists but takes POST. No token is sent either, so the 405 shows that the method is
    // checked before the token.
    EXPECT_EQ(server.get("/api/v1/user/name", {}).status, 405);
}

TEST_F(Endpoints, bodiesOver256KiBGet413) {
    std::string token = server.login();
    // The five characters of name= come on top of 262144, so the body is just over the limit. The
    // name is too long as well, yet the answer is 413 and not 400: size is checked before the
    // fields.
    Answer answer = server.postRaw("/api/v1/user/name", "name=" + std::string(256 * 1024, 'x'), token);
    EXPECT_EQ(answer.status, 413);
    EXPECT_TRUE(answer.body["message"].is_string());
}

TEST_F(Endpoints, retrieveFindsOnlyAnAssociatedIdentity) {
    std::string token = server.login();
    rename(token, "Ann");
    Answer unknown = retrieve("g-1");
    EXPECT_NE(unknown.body["result"], "success");
    // Nobody holds this identity yet, so there is nothing to choose between and the first request
    // succeeds.
    EXPECT_EQ(associate(token, "g-1", "from_backend").body["result"], "success");
    Answer found = retrieve("g-1");
    ASSERT_EQ(found.body["result"], "success");
    EXPECT_EQ(found.body["data"]["user"]["name"], "Ann");
    // The token handed out on retrieval must work like the one from login and lead to the same
    // account.
    std::string second = found.body["data"]["token"];
    EXPECT_EQ(server.post("/api/v1/user/profile", {}, second).body["data"]["name"], "Ann");
}

class Association : public Endpoints {
protected:
    // "Old" holds the identity and saved progress; "New" is a fresh install of the same player.
    std::string old = server.login(), fresh = server.login();
    void SetUp() override {
        rename(old, "Old");
        rename(fresh, "New");
        ASSERT_EQ(associate(old, "g-7", "from_backend").body["result"], "success");
        // The saved progress is what makes a later claim on the identity a conflict; without it
        // the identity would simply move.
        ASSERT_EQ(saveProgress(old, R"({"currency":99})").status, 200);
    }
    // Looks the account up by identity and without a token, so it tells who holds g-7 whatever the
    // callers' tokens point to.
    std::string retrievedName() { return retrieve("g-7").body["data"]["user"]["name"]; }
};

TEST_F(Association, aConflictIsRefusedFirstThenUseServerSwitchesAccounts) {
    Answer refused = associate(fresh, "g-7", "from_backend");
    EXPECT_EQ(refused.status, 200);
    EXPECT_EQ(refused.body["result"], "fail");
    EXPECT_EQ(retrievedName(), "Old") << "a refusal changes nothing";

    // The very same request as before: the refusal is remembered, so the second one without an
    // origin counts as the player's answer.
    Answer useServer = associate(fresh, "g-7", "from_backend");
    ASSERT_EQ(useServer.body["result"], "success");
    EXPECT_EQ(useServer.body["data"]["user"]["name"], "Old");
    // The token in the answer opens the old account, which the saved 99 confirms; the progress has
    // not been copied over.
    std::string token = useServer.body["data"]["token"];
    EXPECT_EQ(server.get("/api/v1/user/progress", {}, token).body["progress"], R"({"currency":99})");
}

TEST_F(Association, useLocalMovesTheIdentityToTheCallersAccount) {
    EXPECT_EQ(associate(fresh, "g-7", "from_backend").body["result"], "fail");
    // The answer may differ from the refused request: from_backend raised the question and
    // from_local settles it.
    Answer useLocal = associate(fresh, "g-7", "from_local");
    ASSERT_EQ(useLocal.body["result"], "success");
    EXPECT_EQ(useLocal.body["data"]["user"]["name"], "New");
    EXPECT_EQ(retrievedName(), "New");
}

TEST_F(Association, theReminderOfAQuestionExpires) {
    EXPECT_EQ(associate(fresh, "g-7", "from_backend").body["result"], "fail");
    // At 601 s the refusal no longer counts, so the next request is refused as a first one would
    // be. That refusal starts a new reminder, which is why the request after it succeeds.
    server.clock += 601;
    EXPECT_EQ(associate(fresh, "g-7", "from_local").body["result"], "fail") << "asked too long ago: ask again";
    EXPECT_EQ(associate(fresh, "g-7", "from_local").body["result"], "success");
}

TEST_F(Association, theGamesOwnTriesNeverChooseAndThePlayersAnswerChoosesAtOnce) {
    // Without an origin the second try would already succeed, so repeating it shows that automatic
    // requests leave no reminder that a later one could use.
    for (int attempt = 0; attempt < 3; ++attempt) {
        Answer automatic = associate(fresh, "g-7", "from_backend", nullptr, "automatic");
        EXPECT_EQ(automatic.status, 200);
        EXPECT_EQ(automatic.body["result"], "fail")
            << "attempt " << attempt << ": the game never speaks for the player";
    }
    EXPECT_EQ(retrievedName(), "Old");
    EXPECT_EQ(server.post("/api/v1/user/profile", {}, fresh).body["data"]["name"], "New");

    // The answer needs no refusal before it, however long ago the question was asked.
    server.clock += 3600;
    Answer useServer = associate(fresh, "g-7", "from_backend", nullptr, "player");
    ASSERT_EQ(useServer.body["result"], "success") << useServer.body.dump();
    EXPECT_EQ(useServer.body["data"]["user"]["name"], "Old") << "the caller takes over the identity's account";

    // A third account that has never been refused answers at once, so the player's word needs no
    // earlier question from the same caller.
    std::string third = server.login();
    rename(third, "Third");
    Answer useLocal = associate(third, "g-7", "from_local", nullptr, "player");
    ASSERT_EQ(useLocal.body["result"], "success") << useLocal.body.dump();
    EXPECT_EQ(useLocal.body["data"]["user"]["name"], "Third");
    EXPECT_EQ(retrievedName(), "Third") << "the identity moves to the caller's account";
}

TEST_F(Association, anOriginOtherThanAutomaticOrPlayerIsRefused) {
    // An unknown origin is a bad request, 400, and not treated as if none had been sent, which
    // would have given 200 with a fail.
    Answer answer = associate(fresh, "g-7", "from_backend", nullptr, "maybe");
    EXPECT_EQ(answer.status, 400);
    EXPECT_EQ(retrievedName(), "Old");
}

TEST_F(Association, anIdentityWithoutProgressMovesAtOnce) {
    std::string other = server.login();
    ASSERT_EQ(associate(other, "g-8", "from_backend").body["result"], "success");
    // Even with from_backend the caller keeps its own account, New: the account that held g-8 has
    // no progress saved, so there is no conflict to ask about.
    Answer moved = associate(fresh, "g-8", "from_backend");
    EXPECT_EQ(moved.body["result"], "success");
    EXPECT_EQ(moved.body["data"]["user"]["name"], "New");
}

} // namespace
} // namespace updraft::server::test
