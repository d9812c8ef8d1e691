#include "support/FailingFileSystem.h"
#include "support/LogCapture.h"
#include "support/SigkillRounds.h"
#include "support/TempDir.h"

#include "platform/io/FileSystem.h"
#include "platform/io/Preferences.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace updraft;
using updraft::test::FailingFileSystem;
using updraft::test::LogCapture;
using updraft::test::TempDir;

namespace {

TEST(Preferences, valuesKeepTheirTypeAcrossARestart) {
    TempDir dir;
    {
        Preferences prefs(dir / "preferences.json");
        prefs.setInt("adCount", 1);
        prefs.setFloat("score", 1234.5f);
        prefs.setString("name", "Ébène \"quoted\"");
        prefs.setInt("restart", 1);
        prefs.deleteKey("restart");
    }
    Preferences reopened(dir / "preferences.json");
    EXPECT_EQ(reopened.getInt("adCount"), 1);
    EXPECT_FLOAT_EQ(reopened.getFloat("score"), 1234.5f);
    EXPECT_EQ(reopened.getString("name"), "Ébène \"quoted\"");
    EXPECT_FALSE(reopened.hasKey("restart"));
    // A key read as another type than it was stored gives the fallback.
    EXPECT_EQ(reopened.getInt("score", -1), -1);
    EXPECT_EQ(reopened.getString("adCount", "none"), "none");
}

TEST(Preferences, damagedFileGivesAClearLogLineAndAnEmptyStore) {
    struct Case {
        const char* why;
        const char* content;
    };
    for (Case c : {Case{"cut short", "{\"score\": {\"float\": 12"}, Case{"not an object", "[1, 2]"},
                   Case{"entry without a type", "{\"score\": {\"double\": 1}}"}, Case{"binary junk", "\x01\x02\xff"}}) {
        TempDir dir;
        {
            std::ofstream out(dir / "preferences.json", std::ios::binary);
            out << c.content;
        }
        LogCapture log;
        Preferences prefs(dir / "preferences.json");
        EXPECT_FALSE(prefs.hasKey("score")) << c.why;
        EXPECT_TRUE(log.contains("is damaged")) << c.why;
        EXPECT_TRUE(std::filesystem::exists(dir / "preferences.json.damaged")) << c.why;
        prefs.setInt("score", 3);
        EXPECT_EQ(Preferences(dir / "preferences.json").getInt("score"), 3) << "the store works again: " << c.why;
    }
}

// A child process keeps writing a counter and reports each value once setInt returned;
// it is killed with SIGKILL at a random moment. The store must always parse and hold at least
// the last value the parent saw reported (the child may have saved a few more since).
TEST(Preferences, aSavedValueSurvivesSigkillOfTheProcess) {
    TempDir dir;
    test::runSigkillRounds(
        20, 12345, 40,
        [&](const std::function<void(int32_t)>& reported) {
            Preferences prefs(dir / "preferences.json");
            prefs.setString("padding", std::string(4000, 'x')); // a file big enough to be caught mid-write
            for (int i = prefs.getInt("counter", 0) + 1;; ++i) {
                prefs.setInt("counter", i);
                reported(i);
            }
        },
        [&](int round, int32_t last) {
            LogCapture log;
            Preferences after(dir / "preferences.json");
            EXPECT_FALSE(log.contains("damaged")) << "round " << round;
            EXPECT_GE(after.getInt("counter", -1), last) << "round " << round;
        });
}

TEST(AtomicWrite, aFailureAtAnyStepLeavesTheOldContentAndIsReported) {
    TempDir dir;
    auto file = dir / "DataFile.dat";
    const std::string oldContent = "old record";
    const std::string newContent(50, 'n');
    for (int k = 1;; ++k) {
        ASSERT_EQ(writeFileAtomically(file, oldContent), "");
        FailingFileSystem fs(k);
        std::string error = writeFileAtomically(file, newContent, fs);
        std::string now = readWholeFile(file).value_or("<missing>");
        if (error.empty()) {
            EXPECT_EQ(now, newContent);
            EXPECT_GT(k, 10) << "short writes of 7 bytes make many write calls";
            break;
        }
        // Only the folder sync comes after the rename, as the last operation; when it fails the
        // new content is in place.
        EXPECT_TRUE(now == oldContent || (fs.operations == k && now == newContent)) << "k = " << k << ": " << error;
        EXPECT_FALSE(std::filesystem::exists(dir / "DataFile.dat.tmp")) << "k = " << k;
        ASSERT_LT(k, 100);
    }
}

} // namespace
