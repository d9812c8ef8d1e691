/*
 * Tests the player's identity on the desktop: an id and key made once and kept in a file, and
 * signed credentials that prove the id for one platform. Each test opens a session over a
 * temporary folder, which activates the identity, signs in and runs the callback queue, as answers
 * wait there. Credentials are then checked independently with OpenSSL, so a mistake shared by
 * signing and checking code cannot hide. The Base64Url coding used in credentials and the scripted
 * fake identity have tests of their own.
 */
#include "platform/core/Settings.h"
#include "platform/services/Base64Url.h"
#include "platform/services/CallbackQueue.h"
#include "platform/services/DesktopGameIdentity.h"
#include "platform/services/FakeGameIdentity.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <openssl/evp.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sys/stat.h>

using namespace updraft;
using updraft::test::LogCapture;
using updraft::test::TempDir;

namespace {

// Keeps empty parts, so "a..b" gives "a", "" and "b", and an empty text gives one empty part. The
// result is therefore never empty.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + 1)
        parts.push_back(text.substr(start, at - start));
    parts.push_back(text.substr(start));
    return parts;
}

// What the backend does with a credential: the signature checked with OpenSSL over the text
// rebuilt from the claimed platform and id.
bool verifies(const std::string& credential, const std::string& platform, const std::string& playerId) {
    auto parts = split(credential, '.');
    // The count is checked first because the parts are read by index. They are version, algorithm,
    // public key, time and signature.
    if (parts.size() != 5 || parts[0] != "v1" || parts[1] != "ed25519") return false;
    auto publicKey = base64UrlDecode(parts[2]);
    auto signature = base64UrlDecode(parts[4]);
    // The OpenSSL calls below are given the fixed lengths 32 and 64, so shorter data must not get
    // that far.
    if (!publicKey || !signature || publicKey->size() != 32 || signature->size() != 64) return false;
    // The time is taken from the credential itself but belongs to the signed text, so changing it
    // breaks the signature just as another platform or id does.
    std::string message = "updraft-identity-v1\n" + platform + "\n" + playerId + "\n" + parts[3];
    EVP_PKEY* key = EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                                reinterpret_cast<const unsigned char*>(publicKey->data()), 32);
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    // The && chain stops at the first failure, so a null key or context is not used. No digest is
    // named because Ed25519 does its own hashing. Success is exactly 1; errors can be negative,
    // which would pass as true without the comparison.
    bool ok = key && context && EVP_DigestVerifyInit(context, nullptr, nullptr, nullptr, key) == 1 &&
              EVP_DigestVerify(context, reinterpret_cast<const unsigned char*>(signature->data()), 64,
                               reinterpret_cast<const unsigned char*>(message.data()), message.size()) == 1;
    // Both free functions accept null, so a failure above needs no path of its own.
    EVP_MD_CTX_free(context);
    EVP_PKEY_free(key);
    return ok;
}

class DesktopIdentity : public ::testing::Test {
protected:
    // The settings are one shared instance, so they are reset before and after each test to keep a
    // chosen identity from leaking into the next.
    void SetUp() override { Settings::instance().reset(); }
    void TearDown() override { Settings::instance().reset(); }

    // Signs in through a fresh instance over the folder, as a new start of the game does.
    struct Session {
        // Declared before the identity, which is given this queue, so it is built first and
        // destroyed last.
        CallbackQueue queue;
        DesktopGameIdentity identity;
        // Empty means not answered yet, which is different from a sign-in that was refused.
        std::optional<bool> signInResult;
        Session(const TempDir& dir, long long now = 1766548800) : identity(dir.path(), queue, [now] { return now; }) {
            identity.activate();
            // The callback holds this session's address, so a session must stay where it was
            // built.
            identity.signIn([this](bool ok) { signInResult = ok; });
            queue.runPending();
        }
        std::optional<std::string> credential(const std::string& platform) {
            std::optional<std::string> got;
            bool answered = false;
            // The callback writes to local variables by reference, so the queue has to run before
            // this function returns. An empty result means that an answer came but brought no
            // credential.
            identity.fetchCredential(platform, [&](std::optional<std::string> c) {
                got = std::move(c);
                answered = true;
            });
            EXPECT_FALSE(answered) << "answers come at the next frame, not inside the call";
            queue.runPending();
            EXPECT_TRUE(answered);
            return got;
        }
    };

    TempDir dir;
};

TEST_F(DesktopIdentity, madeOnceIdAndKeySurviveARestart) {
    // Kept outside the block below, whose end destroys the first session, so the second can know
    // the id and key only from the folder.
    std::string firstId, firstCredential;
    {
        Session first(dir);
        ASSERT_EQ(first.signInResult, true);
        firstId = first.identity.playerId();
        EXPECT_TRUE(std::regex_match(firstId, std::regex("[0-9a-f]{32}"))) << firstId;
        firstCredential = first.credential("google").value_or("");
    }
    struct stat info {};
    ASSERT_EQ(::stat((dir / "identity.json").c_str(), &info), 0);
    // The mask leaves just the permission bits; 0600 is read and write for the owner and nothing
    // for anybody else.
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "the private key is the owner's only";

    Session second(dir);
    EXPECT_EQ(second.identity.playerId(), firstId);
    std::string secondCredential = second.credential("google").value_or("");
    // Same key: the public key part of both credentials is the same.
    EXPECT_EQ(split(secondCredential, '.')[2], split(firstCredential, '.')[2]);

    // A second empty folder plays another device and shows that the id is not the same everywhere.
    TempDir otherDevice;
    Session other(otherDevice);
    EXPECT_NE(other.identity.playerId(), firstId);
}

TEST_F(DesktopIdentity, credentialVerifiesForItsPlatformAndIdOnly) {
    Session session(dir, 1766548800);
    auto credential = session.credential("google");
    ASSERT_TRUE(credential);
    std::string id = session.identity.playerId();
    // The lengths follow from six bits a character without padding: 32 bytes are 256 bits and need
    // 43 characters, 64 bytes are 512 bits and need 86. The time is the one the session's clock
    // was given.
    EXPECT_TRUE(
        std::regex_match(*credential, std::regex(R"(v1\.ed25519\.[A-Za-z0-9_-]{43}\.1766548800\.[A-Za-z0-9_-]{86})")))
        << *credential;
    EXPECT_TRUE(verifies(*credential, "google", id));
    EXPECT_FALSE(verifies(*credential, "apple", id)) << "the platform is part of the signed text";
    EXPECT_FALSE(verifies(*credential, "google", id + "0")) << "the id is part of the signed text";

    auto forApple = session.credential("apple");
    ASSERT_TRUE(forApple);
    EXPECT_TRUE(verifies(*forApple, "apple", id));
}

TEST_F(DesktopIdentity, settingsChooseTheIdentityOrSignedOut) {
    struct Case {
        const char* identity;
        const char* signIn;
        bool signedIn;
        const char* id; // expected id; "made" for the made-once one
        const char* reason;
    };
    const Case cases[] = {
        {"auto", "accept", true, "made", "the default: the id made once in the data folder"},
        {"", "accept", false, "", "an empty identity is a signed-out desktop"},
        {"tester-7.a_b", "accept", true, "tester-7.a_b", "a named identity is used as it is"},
        {"two\nlines", "accept", false, "", "a line break would change what a credential claims"},
        {"auto", "refuse", false, "", "the sign-in can be made to refuse"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        // Set before the session is built, because its constructor already signs in.
        Settings::instance().set("local_identity", c.identity);
        Settings::instance().set("local_sign_in", c.signIn);
        LogCapture quiet;
        Session session(dir);
        EXPECT_EQ(session.signInResult, c.signedIn);
        EXPECT_EQ(session.identity.isSignedIn(), c.signedIn);
        // The made-once id cannot be known when the table is written, so it is asked for at run
        // time. All cases share one folder.
        std::string expected = std::string(c.id) == "made" ? *session.identity.madeOnceId() : c.id;
        EXPECT_EQ(session.identity.playerId(), expected);
        auto credential = session.credential("google");
        EXPECT_EQ(credential.has_value(), c.signedIn) << "signed out: no credential";
        if (credential) {
            EXPECT_TRUE(verifies(*credential, "google", expected));
        }
    }
}

TEST_F(DesktopIdentity, damagedFileIsKeptAsideAndANewIdentityMade) {
    {
        // The inner block closes the stream, so the text is in the file before the session reads
        // it.
        std::ofstream out(dir / "identity.json");
        // This is well-formed JSON with an unusable key, so the damage has to be found in the
        // values and not by the parser alone.
        out << "{\"playerId\": \"0123\", \"privateKey\": \"not a key\"}";
    }
    LogCapture log;
    Session session(dir);
    EXPECT_TRUE(log.contains("is damaged"));
    EXPECT_TRUE(std::filesystem::exists(dir / "identity.json.damaged"));
    // The id in the damaged file has four characters, so a length of 32 shows that it was not
    // taken over.
    EXPECT_EQ(session.identity.playerId().size(), 32u);
    EXPECT_TRUE(verifies(session.credential("google").value_or(""), "google", session.identity.playerId()));
}

TEST(Base64Url, encodesWithoutPaddingAndRefusesOtherForms) {
    struct Case {
        std::string bytes;
        std::string text;
        const char* reason;
    };
    const Case cases[] = {
        {"", "", "nothing"},
        {"f", "Zg", "one byte leaves two characters, no padding"},
        {"fo", "Zm8", "two bytes leave three"},
        {"foo", "Zm9v", "three bytes fill four"},
        {"\xfb\xff", "-_8", "the URL-safe characters in place of + and /"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        // For "f" the bits 01100110 split into 011001, which is 25 or Z, and 10 filled up to
        // 100000, which is 32 or g.
        EXPECT_EQ(base64UrlEncode(c.bytes), c.text);
        EXPECT_EQ(base64UrlDecode(c.text), c.bytes);
    }
    // Refused in turn are padding, a character of the ordinary alphabet, a single character whose
    // six bits cannot hold a byte, and "Zh", whose unused low bits are not zero. Taking "Zh" would
    // give the same byte two spellings.
    for (const char* bad : {"Zg==", "Zm+v", "Z", "Zh"}) EXPECT_FALSE(base64UrlDecode(bad)) << bad;
}

TEST(FakeIdentity, recordsCallsAndAnswersWaitingSignInsWhenTold) {
    FakeGameIdentity fake;
    fake.signInReply = FakeReply::Wait;
    std::vector<bool> results;
    fake.activate();
    fake.signIn([&](bool ok) { results.push_back(ok); });
    EXPECT_TRUE(results.empty());
    EXPECT_FALSE(fake.isSignedIn());
    EXPECT_TRUE(fake.answerSignIn(true));
    // No queue is run here: the fake calls back before answerSignIn returns.
    EXPECT_EQ(results, std::vector<bool>{true});
    EXPECT_EQ(fake.playerId(), "fake-player");

    fake.signInReply = FakeReply::Fail;
    fake.signIn([&](bool ok) { results.push_back(ok); });
    EXPECT_EQ(results, (std::vector<bool>{true, false}));
    std::optional<std::string> credential;
    // The last sign-in was refused, yet the fake still hands out a credential; its answer does not
    // depend on being signed in.
    fake.fetchCredential("apple", [&](std::optional<std::string> c) { credential = c; });
    ASSERT_TRUE(credential.has_value());
    EXPECT_EQ(credential->rfind("v1.ed25519.", 0), 0u) << "a real proof when none was set";
    fake.credential = "v1.ed25519.set-by-the-test";
    fake.fetchCredential("apple", [&](std::optional<std::string> c) { credential = c; });
    EXPECT_EQ(credential, fake.credential);
    // The platform is recorded with the call, while answering a waiting sign-in is the test's own
    // doing and leaves no entry.
    EXPECT_EQ(fake.calls, (std::vector<std::string>{"activate", "signIn", "signIn", "fetchCredential apple",
                                                    "fetchCredential apple"}));
    EXPECT_FALSE(fake.answerSignIn(true)) << "nothing waits any more";
}

} // namespace
