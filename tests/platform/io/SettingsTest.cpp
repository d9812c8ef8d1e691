/*
 * Checks where a setting's value comes from, which values are accepted and how refusals are
 * worded. Settings is one instance for the whole process: load() takes a JSON file, set()
 * overrides from code, and get() picks the strongest source. Faults are reported in two places.
 * load() returns a text when the file as a whole cannot be used, while problems() lists single
 * values that do not suit their key. The static fits() and accepted() are tested directly, without
 * the instance.
 */
#include "platform/core/Settings.h"

#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

using namespace updraft;
using updraft::test::LogCapture;
using updraft::test::TempDir;

namespace {

// Both the instance and the environment outlive a test, so each test starts from a reset instance
// and leaves neither a loaded value nor the variable behind for the next one.
struct SettingsFixture : ::testing::Test {
    void SetUp() override { Settings::instance().reset(); }
    void TearDown() override {
        unsetenv("UPDRAFT_BACKEND_URL");
        Settings::instance().reset();
    }
};

TEST_F(SettingsFixture, precedenceIsCodeThenEnvironmentThenFileThenDefault) {
    TempDir dir;
    // The temporary stream closes at the end of this statement, so load() finds the complete file.
    std::ofstream(dir / "settings.json") << R"({"backend_url": "https://file.example", "promo_url": "https://promo"})";
    Settings& s = Settings::instance();
    EXPECT_EQ(s.get("backend_url"), "http://127.0.0.1:8787");
    s.load(dir / "settings.json");
    EXPECT_EQ(s.get("backend_url"), "https://file.example");
    // Set after load() and still seen by the next get(), so the environment is not merely read
    // once when the file is loaded.
    setenv("UPDRAFT_BACKEND_URL", "https://env.example", 1);
    EXPECT_EQ(s.get("backend_url"), "https://env.example");
    s.set("backend_url", "https://code.example");
    EXPECT_EQ(s.get("backend_url"), "https://code.example");
    // Precedence is decided key by key: overriding backend_url leaves the file's promo_url in
    // force.
    EXPECT_EQ(s.get("promo_url"), "https://promo");
}

TEST_F(SettingsFixture, aFileThatCannotBeTakenSaysWhyAndChangesNothing) {
    TempDir dir;
    std::ofstream(dir / "broken.json") << "{not json";
    std::ofstream(dir / "list.json") << R"(["backend_url", "https://file.example"])";
    // The same missing file appears twice, and mustExist alone decides whether that is a fault.
    struct Case {
        std::string file;
        bool mustExist;
        std::string fault; // "" when the file is fine to go without
        const char* why;
    } cases[] = {
        {"broken.json", false, "is not valid JSON", "a typo in the file is not silently dropped"},
        {"list.json", false, "must hold a JSON object", "valid JSON of the wrong shape"},
        {"missing.json", true, "does not exist", "a file named on the command line must be there"},
        {"missing.json", false, "", "the default file is optional"},
    };
    for (const Case& c : cases) {
        std::string problem = Settings::instance().load(dir / c.file, c.mustExist);
        if (c.fault.empty())
            EXPECT_EQ(problem, "") << c.why;
        else
            EXPECT_NE(problem.find(c.fault), std::string::npos) << c.why << ": " << problem;
        // Still the built-in default, so a file that was refused left nothing behind, not even in
        // part.
        EXPECT_EQ(Settings::instance().get("backend_url"), "http://127.0.0.1:8787") << c.why;
    }
}

TEST_F(SettingsFixture, unknownKeysAreWarnedAboutAndTheRestIsTaken) {
    TempDir dir;
    std::ofstream(dir / "settings.json") << R"({"backend_ulr": "https://typo", "promo_url": "https://promo"})";
    LogCapture log;
    // A misspelt key only causes a warning in the log. The load succeeds, the other key is taken,
    // and problems() stays empty because it judges the values of known keys.
    EXPECT_EQ(Settings::instance().load(dir / "settings.json"), "");
    EXPECT_TRUE(log.contains("unknown key \"backend_ulr\""));
    EXPECT_EQ(Settings::instance().get("promo_url"), "https://promo");
    EXPECT_TRUE(Settings::instance().problems().empty());
}

TEST_F(SettingsFixture, valuesOfAnotherKindAreRefusedNamingTheKeyAndWhatItTakes) {
    TempDir dir;
    std::ofstream(dir / "ca.pem") << "certificate";
    std::string caFile = (dir / "ca.pem").string();
    // The refusal is only a part of the expected message. The first case looks for the value and
    // the start of its source, the others for the key and what it takes. For a switch the file may
    // hold false or 1, but neither the text "yes" nor the number 2.
    struct Case {
        std::string json;
        std::string refusal; // "" when accepted
        const char* why;
    } cases[] = {
        {R"({"backend_url": 5})", "backend_url = 5 (from ", "a number where a URL belongs"},
        {R"({"backend_url": "127.0.0.1:8787"})", "backend_url takes a URL that starts with http://",
         "a URL without its scheme"},
        {R"({"backend_url": "https://"})", "backend_url takes a URL", "a scheme without a host"},
        {R"({"backend_url": "https://api.example.org/v1"})", "", "a deployment's URL"},
        {R"({"start_local_server": "maybe"})", "start_local_server takes 0 or 1", "not a yes or a no"},
        {R"({"start_local_server": "yes"})", "start_local_server takes 0 or 1", "only 0 and 1 are meant"},
        {R"({"debug_log": 2})", "debug_log takes 0 or 1", "a number other than 0 and 1"},
        {R"({"start_local_server": false, "debug_log": 1})", "", "JSON booleans and 0/1 numbers"},
        {R"({"promo_url": ""})", "", "empty turns the promotion off"},
        {R"({"promo_url": "ftp://promo.example"})", "promo_url takes a URL", "a scheme the client cannot fetch"},
        {R"({"backend_ca_file": "/no/such/ca.pem"})", "backend_ca_file takes the path of a file that exists",
         "a missing certificate would fail every request later"},
        {R"({"backend_ca_file": ")" + caFile + R"("})", "", "a certificate that is there"},
        {R"({"local_identity": 12345})", "local_identity takes a string", "a number where text belongs"},
        {R"({"services": "desktp"})", "services takes one of desktop, fake", "a typo in a choice"},
        {R"({"network_reachability": "none", "services": "fake"})", "", "choices as listed"},
    };
    for (const Case& c : cases) {
        // Drops what the previous case loaded, so its bad value cannot be counted again here.
        Settings::instance().reset();
        std::ofstream(dir / "settings.json") << c.json;
        // Loading succeeds even with an unsuitable value; the refusal only shows in problems().
        ASSERT_EQ(Settings::instance().load(dir / "settings.json"), "") << c.why;
        std::vector<std::string> problems = Settings::instance().problems();
        if (c.refusal.empty()) {
            EXPECT_TRUE(problems.empty()) << c.why << ": " << (problems.empty() ? "" : problems[0]);
        } else {
            // Exactly one, so a bad value does not cause complaints about keys that were left
            // alone.
            ASSERT_EQ(problems.size(), 1u) << c.why;
            EXPECT_NE(problems[0].find(c.refusal), std::string::npos) << c.why << ": " << problems[0];
        }
    }
}

TEST(SettingKinds, eachKindTakesItsFormOnly) {
    // The cases sit at the edges of each kind. 9999999999999999999 lies above 9223372036854775807,
    // the largest signed 64-bit number. A Boolean takes only 0 and 1 as text, although a JSON file
    // may say false. OptionalFile wants a regular file that exists, so "/" fails even though it is
    // there.
    struct Case {
        SettingKind kind;
        std::string value;
        bool fits;
        const char* why;
        // Only OneOf uses this, as a list separated by "|"; the other kinds leave it empty.
        std::string_view choices = {};
    } cases[] = {
        {SettingKind::OneOf, "fake", true, "one of the choices", "desktop|fake"},
        {SettingKind::OneOf, "desktop", true, "the first choice", "desktop|fake"},
        {SettingKind::OneOf, "Desktop", false, "choices are exact", "desktop|fake"},
        {SettingKind::OneOf, "desk", false, "a part of a choice", "desktop|fake"},
        {SettingKind::OneOf, "", false, "empty is not a choice unless listed", "desktop|fake"},
        {SettingKind::Count, "1", true, "the smallest count"},
        {SettingKind::Count, "250", true, "an ordinary count"},
        {SettingKind::Count, "0", false, "a count starts at 1"},
        {SettingKind::Count, "-3", false, "negative"},
        {SettingKind::Count, "07", false, "a leading zero reads as a typo"},
        {SettingKind::Count, "12s", false, "a unit after the number"},
        {SettingKind::Count, "9999999999999999999", false, "past what a 64-bit count holds"},
        {SettingKind::Count, "", false, "empty"},
        {SettingKind::Boolean, "1", true, "yes"},
        {SettingKind::Boolean, "true", false, "only 0 and 1 as text"},
        {SettingKind::Url, "http://127.0.0.1:8787", true, "the local backend"},
        {SettingKind::Url, "https://api.example.org/v1", true, "a path after the host"},
        {SettingKind::Url, "https:///v1", false, "no host"},
        {SettingKind::Url, "https://api example.org", false, "a space inside"},
        {SettingKind::Url, "", false, "a URL that must be there"},
        {SettingKind::OptionalUrl, "", true, "none"},
        {SettingKind::OptionalFile, "/no/such/file", false, "a file that is not there"},
        {SettingKind::OptionalFile, "/", false, "a folder is not a file"},
        {SettingKind::OptionalPath, "", true, "the built-in place"},
        {SettingKind::Text, "", true, "any string"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Settings::fits(c.kind, c.value, c.choices), c.fits) << c.why << ": \"" << c.value << "\"";
    EXPECT_EQ(Settings::accepted(SettingKind::Count), "a whole number from 1 up");
    // The separators become commas, because this text is shown in messages.
    EXPECT_EQ(Settings::accepted(SettingKind::OneOf, "auto|none"), "one of auto, none");
}

TEST_F(SettingsFixture, refusalsNameTheEnvironmentVariableAndHideSecrets) {
    TempDir dir;
    std::ofstream(dir / "settings.json") << R"({"enc_str": 424242})";
    ASSERT_EQ(Settings::instance().load(dir / "settings.json"), "");
    // A host without a scheme, so the value is refused and the message must name the variable as
    // its source.
    setenv("UPDRAFT_BACKEND_URL", "localhost", 1);
    std::vector<std::string> problems = Settings::instance().problems();
    unsetenv("UPDRAFT_BACKEND_URL");
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_NE(problems[0].find("backend_url = localhost (from UPDRAFT_BACKEND_URL)"), std::string::npos) << problems[0];
    // For this key the source follows the name directly, with no " = value" between them as there
    // is for backend_url above. The number is a bad value, yet it must not appear even in the
    // message that refuses it.
    EXPECT_NE(problems[1].find("enc_str (from "), std::string::npos) << problems[1];
    EXPECT_EQ(problems[1].find("424242"), std::string::npos) << "a secret is never shown: " << problems[1];
}

TEST_F(SettingsFixture, secretsAreNeverShown) {
    Settings::instance().set("enc_str", "very-secret-key");
    std::string text = Settings::instance().describe();
    EXPECT_EQ(text.find("very-secret-key"), std::string::npos);
    // The description still tells that a value is present, which helps when checking a setup,
    // without giving the value itself.
    EXPECT_NE(text.find("enc_str = (set)"), std::string::npos);
}

} // namespace
