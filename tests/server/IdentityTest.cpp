// Sign-ins as an attacker who knows a player's platform id would try them.
#include "IdentityProofs.h"
#include "ServerFixture.h"

#include "server/api/Crypto.h"
#include "server/identity/Ed25519IdentityVerifier.h"

#include <gtest/gtest.h>

namespace updraft::server::test {
namespace {

// Reads two digits per byte; an odd digit at the end is dropped, and a pair that does not start
// with a hexadecimal digit makes std::stoi throw.
std::string fromHex(const std::string& hex) {
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

TEST(IdentityCrypto, ed25519VerifiesTheStandardsTestVectorAndNothingElse) {
    // RFC 8032, section 7.1, test 1 (an empty message).
    std::string key = fromHex("d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a");
    std::string signature =
        fromHex("e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61"
                "e39701cf9b46bd25bf5f0595bbe24655141438e7a100b");
    EXPECT_TRUE(verifyEd25519(key, "", signature));
    EXPECT_FALSE(verifyEd25519(key, "x", signature)) << "another message";
    std::string flipped = signature;
    // Flips a single bit, which is enough to make the signature wrong while its length stays
    // right.
    flipped[10] ^= 1;
    EXPECT_FALSE(verifyEd25519(key, "", flipped)) << "a changed signature";
    // Leaves 31 of the 32 key bytes; the answer must be a plain false, not a read past the end.
    EXPECT_FALSE(verifyEd25519(key.substr(1), "", signature)) << "a short key";
}

// A value with two spellings would let text that differs still decode to the same bytes. "AQ" and
// "AR" show it: both begin with the eight bits of the byte 01, but the four bits left over are
// 0000 in the first and 0001 in the second, so the second is refused. "A" carries six bits, too
// few for one byte.
TEST(IdentityCrypto, base64UrlHasOneSpellingPerValue) {
    EXPECT_EQ(decodeBase64Url("AQID"), std::string("\x01\x02\x03"));
    // The characters stand for 63, 62 and 60, that is 18 bits: FF, EF and two unused zero bits.
    EXPECT_EQ(decodeBase64Url("_-8"), std::string("\xff\xef"));
    struct Case {
        const char* text;
        const char* why;
    } refused[] = {
        {"AQI=", "padding"},
        {"AQ+D", "the standard alphabet's +"},
        {"A", "a length no encoding makes"},
        {"AR", "unused bits set"},
        {"AQ D", "a blank"},
    };
    for (const auto& c : refused) EXPECT_FALSE(decodeBase64Url(c.text)) << c.why;
}

// Sets up a victim whose account is tied to a platform identity and holds progress, plus a second
// key to attack it with. The server must be declared before victim, because members are
// initialized in that order and victim's token comes from server.login().
class Identity : public ::testing::Test {
protected:
    ServerFixture server;
    TestIdentityKey victimKey, attackerKey;
    std::string victim = server.login();
    const std::string victimId = "g-victim";

    std::string now() const { return std::to_string(server.clock.load()); }
    // Signs in without a token, as a device with no account would. An empty proof leaves the field
    // out altogether, so the request looks like one from a client that knows of no proofs.
    Answer retrieve(const std::string& proof, const std::string& id = "g-victim") {
        Fields fields{{"platform", "google"}, {"platform_id", id}};
        if (!proof.empty()) fields["identity_proof"] = proof;
        return server.post("/api/v1/retrieveAccount", fields);
    }
    // Asks for the victim's identity, whichever account the token belongs to, so a test chooses
    // its role by token and proof alone.
    Answer associate(const std::string& token, const std::string& proof, const std::string& replace) {
        Fields fields{{"platform", "google"}, {"platform_id", victimId}, {"name", ""}, {"replace", replace}};
        if (!proof.empty()) fields["identity_proof"] = proof;
        return server.post("/api/v1/user/associateAccount", fields, token);
    }
    // Signs with the server's clock, not the real time, so the age of a proof is exact: a negative
    // offset makes an old proof, a positive one a proof from the future.
    std::string proofOf(const TestIdentityKey& key, int64_t offset = 0) {
        return key.proof("google", victimId, server.clock + offset);
    }
    // The order matters: the identity is still free here, so the first association succeeds at
    // once and ties it to victimKey. A failed ASSERT in SetUp also keeps the test body from
    // running on a half-made account.
    void SetUp() override {
        ASSERT_EQ(server.post("/api/v1/user/name", {{"name", "Victim"}}, victim).status, 200);
        ASSERT_EQ(associate(victim, proofOf(victimKey), "from_backend").body["result"], "success");
        ASSERT_EQ(server.postSigned("/api/v1/user/progress", {{"progress", R"({"currency":500})"}}, victim).status,
                  200);
    }
    // The victim's account as it must stay: its token works, its progress and identity are its own.
    void expectVictimIntact() {
        EXPECT_EQ(server.post("/api/v1/user/profile", {}, victim).body["data"]["name"], "Victim");
        EXPECT_EQ(server.get("/api/v1/user/progress", {}, victim).body["progress"], R"({"currency":500})");
        // This is a real sign-in and uses one of those the identity is allowed, so a test that
        // counts sign-ins must leave room for it.
        EXPECT_EQ(retrieve(proofOf(victimKey)).body["data"]["user"]["name"], "Victim");
    }
    using Fields = std::map<std::string, std::string>;
};

TEST_F(Identity, aPlatformIdAloneOrAnotherKeysProofGivesNoToken) {
    // The rows for another id and another platform carry genuine signatures by the right key, so
    // they fail only if the signed text is compared with the request. The last edits cut at fixed
    // places: substr(2) drops "v1" and substr(10) drops "v1.ed25519", leaving the rest of a good
    // proof intact.
    struct Case {
        std::string proof;
        const char* why;
    } cases[] = {
        {"", "no proof at all"},
        {proofOf(attackerKey), "a valid proof made with another key"},
        {proofOf(victimKey, -301), "the victim's proof, 301 s old"},
        {proofOf(victimKey, 301), "a proof from 301 s ahead"},
        {victimKey.proof("google", "g-other", server.clock), "the victim's proof for another id"},
        {victimKey.proof("apple", victimId, server.clock), "the victim's proof for another platform"},
        {"v1.ed25519.AAAA.1.AAAA", "a malformed proof"},
        {"v2" + proofOf(victimKey).substr(2), "an unknown version"},
        {"v1.rsa" + proofOf(victimKey).substr(10), "an unknown scheme"},
        {std::string(600, 'v'), "an overlong proof"},
    };
    for (const auto& c : cases) {
        Answer answer = retrieve(c.proof);
        EXPECT_EQ(answer.status, 403) << c.why;
        // The token would be in data, so its absence matters as much as the status.
        EXPECT_FALSE(answer.body.contains("data")) << c.why;
        EXPECT_TRUE(answer.body["message"].is_string()) << c.why;
    }
    // Also shows that the refused attempts above did not block the victim's own sign-in.
    expectVictimIntact();
}

TEST_F(Identity, anotherAccountCannotTakeOverOrMoveTheIdentityByAskingTwice) {
    std::string attacker = server.login();
    for (const char* replace : {"from_backend", "from_local"}) {
        for (const std::string& proof : {std::string(), proofOf(attackerKey)}) {
            // The second attempt counts because repeating a request is how a rightful owner
            // confirms a choice, as the next test shows. Without a matching proof the repetition
            // must lead nowhere, for either value of replace.
            for (int attempt = 0; attempt < 2; ++attempt) {
                Answer answer = associate(attacker, proof, replace);
                EXPECT_EQ(answer.status, 403) << replace << " attempt " << attempt;
                EXPECT_FALSE(answer.body.contains("data")) << "no token of the victim's account";
            }
        }
    }
    expectVictimIntact();
}

TEST_F(Identity, theRealPlayerOnASecondDeviceStillChoosesAndKeepsTheFirstDevicesToken) {
    std::string secondDevice = server.login();
    // The identity already belongs to an account, so even a valid proof is answered with "fail"
    // first; the same request sent again is taken as the player's decision.
    EXPECT_EQ(associate(secondDevice, proofOf(victimKey), "from_backend").body["result"], "fail")
        << "asked first which progress to keep";
    Answer useServer = associate(secondDevice, proofOf(victimKey), "from_backend");
    ASSERT_EQ(useServer.body["result"], "success");
    EXPECT_EQ(useServer.body["data"]["user"]["name"], "Victim");
    // As many sign-ins as an hour allows (the last one is expectVictimIntact's).
    for (int i = 0; i < GameApi::Options{}.signinIdentityLimit - 1; ++i)
        ASSERT_EQ(retrieve(proofOf(victimKey)).body["result"], "success");
    // Uses the first device's token once more: signing in elsewhere adds a token and must not end
    // the earlier one.
    expectVictimIntact();
}

TEST(IdentityOldClients, unprovedSignInsPassOnlyWhenAllowedAndNeverForAPinnedIdentity) {
    ServerFixture strict;
    EXPECT_EQ(strict.post("/api/v1/retrieveAccount", {{"platform", "google"}, {"platform_id", "g-1"}}).status, 403)
        << "refused by default";

    ServerFixture lenient({}, {.acceptUnprovedIdentities = true});
    std::string old = lenient.login();
    // Ties g-1 with no proof, so the identity has an account but no key yet. That is the state in
    // which the lenient server still takes it without proof.
    Answer tied =
        lenient.post("/api/v1/user/associateAccount",
                     {{"platform", "google"}, {"platform_id", "g-1"}, {"name", ""}, {"replace", "from_local"}}, old);
    ASSERT_EQ(tied.body["result"], "success");
    EXPECT_EQ(lenient.post("/api/v1/retrieveAccount", {{"platform", "google"}, {"platform_id", "g-1"}}).body["result"],
              "success")
        << "an old client without proofs";

    TestIdentityKey key;
    Answer proved =
        lenient.post("/api/v1/retrieveAccount", {{"platform", "google"},
                                                 {"platform_id", "g-1"},
                                                 {"identity_proof", key.proof("google", "g-1", lenient.clock)}});
    ASSERT_EQ(proved.body["result"], "success") << "the first proof pins the key";
    // The same request succeeded a moment ago. Only the pinned key has changed, and it outweighs
    // acceptUnprovedIdentities.
    EXPECT_EQ(lenient.post("/api/v1/retrieveAccount", {{"platform", "google"}, {"platform_id", "g-1"}}).status, 403)
        << "once pinned, the identity needs its proof";
}

TEST(IdentityPlatforms, aDesktopProofSpeaksOnlyForThePlatformsTheOperatorAllows) {
    GameApi::Options options;
    options.verifiers =
        std::make_shared<IdentityVerifiers>(IdentityVerifiers::standard(300, std::set<std::string>{"desktop"}));
    ServerFixture server({}, options);
    TestIdentityKey key;
    std::string token = server.login();
    // Signs for the platform it names, so both proofs are genuine and the set of permitted
    // platforms alone decides the outcome.
    auto associate = [&](const std::string& platform) {
        return server.post("/api/v1/user/associateAccount",
                           {{"platform", platform},
                            {"platform_id", "p-1"},
                            {"name", ""},
                            {"replace", "from_local"},
                            {"identity_proof", key.proof(platform, "p-1", server.clock)}},
                           token);
    };
    EXPECT_EQ(associate("google").status, 403);
    EXPECT_EQ(associate("desktop").body["result"], "success");
}

} // namespace
} // namespace updraft::server::test
