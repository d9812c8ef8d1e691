#include "support/LogCapture.h"
#include "support/TempDir.h"

#include "platform/core/Settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

using namespace updraft;
using updraft::test::LogCapture;
using updraft::test::TempDir;

namespace {

struct SettingsFixture : ::testing::Test {
    void SetUp() override { Settings::instance().reset(); }
    void TearDown() override {
        unsetenv("UPDRAFT_BACKEND_URL");
        Settings::instance().reset();
    }
};

TEST_F(SettingsFixture, precedenceIsCodeThenEnvironmentThenFileThenDefault) {
    TempDir dir;
    std::ofstream(dir / "settings.json") << R"({"backend_url": "https://file.example", "promo_url": "https://promo"})";
    Settings& s = Settings::instance();
    EXPECT_EQ(s.get("backend_url"), "http://127.0.0.1:8787");
    s.load(dir / "settings.json");
    EXPECT_EQ(s.get("backend_url"), "https://file.example");
    setenv("UPDRAFT_BACKEND_URL", "https://env.example", 1);
    EXPECT_EQ(s.get("backend_url"), "https://env.example");
    s.set("backend_url", "https://code.example");
    EXPECT_EQ(s.get("backend_url"), "https://code.example");
    EXPECT_EQ(s.get("promo_url"), "https://promo");
}

TEST_F(SettingsFixture, badFilesAreLoggedAndIgnored) {
    TempDir dir;
    std::ofstream(dir / "broken.json") << "{not json";
    std::ofstream(dir / "unknown.json") << R"({"no_such_key": "1"})";
    LogCapture log;
    Settings::instance().load(dir / "broken.json");
    Settings::instance().load(dir / "unknown.json");
    EXPECT_TRUE(log.contains("is not valid JSON"));
    EXPECT_TRUE(log.contains("unknown key \"no_such_key\""));
    EXPECT_EQ(Settings::instance().get("backend_url"), "http://127.0.0.1:8787");
}

TEST_F(SettingsFixture, secretsAreNeverShown) {
    Settings::instance().set("enc_str", "very-secret-key");
    std::string text = Settings::instance().describe();
    EXPECT_EQ(text.find("very-secret-key"), std::string::npos);
    EXPECT_NE(text.find("enc_str = (set)"), std::string::npos);
}

} // namespace
