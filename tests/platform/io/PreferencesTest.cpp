/*
 * Checks that stored preferences survive restarts, unreadable entries, damaged files, failing disk
 * operations and a killed process. Most tests write a file, open a Preferences store on it and
 * then look at three places: the values, the files left in the folder, and what was logged or
 * queued in PlayerNotices. A store reads its file when constructed and saves on each change, so
 * opening a second store on the same path shows what really reached the disk. FailingFileSystem
 * counts operations and makes a chosen one fail, which lets a loop walk through the steps of a
 * save. The last test does the same for writeFileAtomically alone.
 */
#include "platform/io/Preferences.h"

#include "platform/io/FileSystem.h"
#include "platform/io/PlayerNotices.h"
#include "support/FailingFileSystem.h"
#include "support/LogCapture.h"
#include "support/SigkillRounds.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <climits>
#include <fstream>
#include <vector>

using namespace updraft;
using updraft::test::FailingFileSystem;
using updraft::test::LogCapture;
using updraft::test::TempDir;

namespace {

TEST(Preferences, valuesKeepTheirTypeAcrossARestart) {
    TempDir dir;
    {
        // The block destroys the first store before the second one opens, so the values below can
        // only come from the file.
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

// Replaces the whole file. Binary mode keeps junk bytes as given, and the temporary stream closes
// at the end of the statement, so the content is complete before a store opens it.
void putFile(const std::filesystem::path& file, std::string_view content) {
    std::ofstream(file, std::ios::binary) << content;
}

// The damaged copies kept beside a store's file, by name.
std::vector<std::string> damagedCopies(const TempDir& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        if (entry.path().filename().string().starts_with("preferences.json.damaged-"))
            names.push_back(entry.path().filename().string());
    // Directory order is unspecified; sorting makes the result repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

// Notices are shared by the whole process, so they are cleared on both sides of a test; otherwise
// the counts of pending notices would include those of earlier tests.
class PreferencesRecovery : public ::testing::Test {
protected:
    TempDir dir;
    // Built from dir, which must therefore stay declared before it.
    std::filesystem::path file = dir / "preferences.json";
    void SetUp() override { PlayerNotices::clear(); }
    void TearDown() override { PlayerNotices::clear(); }
};

// One entry this version cannot read must not cost the others: the best score stays.
TEST_F(PreferencesRecovery, entriesOfAnUnknownFormAreKeptAndWrittenBack) {
    // Three ways to be unreadable: a type name the store does not know, a known type with an extra
    // field, and a bare number without a type. None of them counts as damage, so no notice is
    // raised, and the setInt below must write all three back unchanged.
    putFile(file, R"({"score": {"float": 216}, "vibration": {"bool": true}, "theme": {"string": "dusk", "since": 3},)"
                  R"( "legacy": 7})");
    LogCapture log;
    {
        Preferences prefs(file);
        EXPECT_FLOAT_EQ(prefs.getFloat("score"), 216);
        EXPECT_FALSE(prefs.hasKey("vibration")) << "kept, not read";
        EXPECT_EQ(prefs.getString("theme", "none"), "none");
        prefs.setInt("adCount", 2);
    }
    EXPECT_FALSE(log.contains("damaged"));
    EXPECT_TRUE(PlayerNotices::pending().empty());
    // The raw JSON is parsed here because the store itself hides entries it cannot read.
    auto saved = nlohmann::json::parse(readWholeFile(file).value());
    EXPECT_EQ(saved["vibration"], nlohmann::json::parse(R"({"bool": true})"));
    EXPECT_EQ(saved["theme"], nlohmann::json::parse(R"({"string": "dusk", "since": 3})"));
    EXPECT_EQ(saved["legacy"], 7);
    EXPECT_EQ(Preferences(file).getInt("adCount"), 2);
    Preferences again(file);
    again.setString("theme", "night");
    again.deleteKey("legacy");
    EXPECT_EQ(Preferences(file).getString("theme"), "night") << "a write replaces a kept entry";
    EXPECT_FALSE(nlohmann::json::parse(readWholeFile(file).value()).contains("legacy"));
}

TEST_F(PreferencesRecovery, onlyAValueThatDoesNotFitItsTypeIsDropped) {
    struct Case {
        const char* entry;
        const char* why;
    };
    // Here the type name is known but the value does not fit it, so the entry is dropped and
    // reported as lost, unlike an entry of unknown form. 4294967296 is 2^32, -2147483649 is one
    // below INT_MIN, and 1e300 is far above the largest float, about 3.4e38.
    const Case cases[] = {
        {R"({"int": "12"})", "an integer written as text"},
        {R"({"int": 1.5})", "a fraction where an integer belongs"},
        {R"({"int": 4294967296})", "an integer past 32 bits"},
        {R"({"int": -2147483649})", "an integer below 32 bits"},
        {R"({"float": "0.5"})", "a float written as text"},
        {R"({"float": 1e300})", "a float past the float range"},
        {R"({"string": 5})", "a number where text belongs"},
    };
    for (const Case& c : cases) {
        // SetUp runs once per test, not per case, and each case expects exactly one notice.
        PlayerNotices::clear();
        putFile(file,
                std::string(R"({"score": {"float": 216}, "bad": )") + c.entry + R"(, "name": {"string": "Ada"}})");
        LogCapture log;
        Preferences prefs(file);
        EXPECT_FALSE(prefs.hasKey("bad")) << c.why;
        EXPECT_FLOAT_EQ(prefs.getFloat("score"), 216) << c.why;
        EXPECT_EQ(prefs.getString("name"), "Ada") << c.why;
        EXPECT_TRUE(log.contains("the value of \"bad\" does not fit its type")) << c.why;
        EXPECT_TRUE(damagedCopies(dir).empty()) << c.why;
        ASSERT_EQ(PlayerNotices::pending().size(), 1u) << c.why;
        EXPECT_EQ(PlayerNotices::pending()[0].kind, NoticeKind::Lost) << c.why;
    }
    putFile(file, R"({"low": {"int": -2147483648}, "high": {"int": 2147483647}, "whole": {"float": 3}})");
    Preferences edges(file);
    EXPECT_EQ(edges.getInt("low"), INT_MIN) << "the ends of the range fit";
    EXPECT_EQ(edges.getInt("high"), INT_MAX);
    EXPECT_FLOAT_EQ(edges.getFloat("whole"), 3) << "a whole number is a float";
}

TEST_F(PreferencesRecovery, aDamagedFileIsKeptAsideAndTheStoreComesBackFromTheGoodCopy) {
    {
        Preferences prefs(file);
        prefs.setFloat("score", 216);
        prefs.setString("name", "Ada");
    }
    EXPECT_EQ(readWholeFile(dir / "preferences.json.good"), readWholeFile(file)) << "refreshed by every save";
    const std::string damaged = R"({"score": {"float": 2)";
    putFile(file, damaged);
    LogCapture log;
    // Opening the store does the whole recovery: the damaged bytes go to a file of their own and
    // the values come back from the good copy.
    Preferences prefs(file);
    EXPECT_FLOAT_EQ(prefs.getFloat("score"), 216);
    EXPECT_EQ(prefs.getString("name"), "Ada");
    std::vector<std::string> copies = damagedCopies(dir);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(readWholeFile(dir / copies[0]), damaged) << "the damaged bytes are kept as they were";
    EXPECT_TRUE(log.contains("restored from preferences.json.good"));
    // This reopening happens before the notices are counted, so the single notice also shows that
    // the repaired file raises no second one.
    EXPECT_FLOAT_EQ(Preferences(file).getFloat("score"), 216) << "the file itself is good again";
    ASSERT_EQ(PlayerNotices::pending().size(), 1u);
    EXPECT_EQ(PlayerNotices::pending()[0].kind, NoticeKind::Restored);
}

TEST_F(PreferencesRecovery, everyDamagedFileIsKeptUnderItsOwnName) {
    Preferences(file).setInt("adCount", 3);
    putFile(file, "first damage");
    // Opens and closes a store just for the recovery, which puts a good file back before the
    // second damage. The braces matter: with parentheses the statement would declare a variable
    // named file instead.
    Preferences{file};
    putFile(file, "second damage");
    Preferences prefs(file);
    std::vector<std::string> copies = damagedCopies(dir);
    ASSERT_EQ(copies.size(), 2u) << "two damaged files within one second still get two names";
    std::vector<std::string> contents = {readWholeFile(dir / copies[0]).value(),
                                         readWholeFile(dir / copies[1]).value()};
    // The names need not sort in the order the damage happened, so the contents are compared as a
    // sorted set.
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{"first damage", "second damage"}));
    EXPECT_EQ(prefs.getInt("adCount"), 3);
    EXPECT_EQ(PlayerNotices::pending().size(), 2u);
}

TEST_F(PreferencesRecovery, withoutAGoodCopyADamagedFileStartsAnEmptyStoreAndSaysSo) {
    struct Case {
        const char* why;
        const char* content;
    };
    for (Case c : {Case{"cut short", "{\"score\": {\"float\": 12"}, Case{"not an object", "[1, 2]"},
                   Case{"binary junk", "\x01\x02\xff"}}) {
        PlayerNotices::clear();
        // The setInt of the previous case left a good copy behind; with it the store would be
        // restored instead of starting empty.
        std::filesystem::remove(dir / "preferences.json.good");
        putFile(file, c.content);
        LogCapture log;
        Preferences prefs(file);
        EXPECT_FALSE(prefs.hasKey("score")) << c.why;
        EXPECT_TRUE(log.contains("is damaged")) << c.why;
        EXPECT_TRUE(log.contains("starting with an empty store")) << c.why;
        ASSERT_EQ(PlayerNotices::pending().size(), 1u) << c.why;
        EXPECT_EQ(PlayerNotices::pending()[0].kind, NoticeKind::Lost) << c.why;
        prefs.setInt("score", 3);
        EXPECT_EQ(Preferences(file).getInt("score"), 3) << "the store works again: " << c.why;
    }
    // The folder is shared by all three cases, so their damaged copies add up.
    EXPECT_EQ(damagedCopies(dir).size(), 3u);
}

TEST_F(PreferencesRecovery, aGoodCopyIsMadeAtStartFromAFileThatReadWell) {
    putFile(file, R"({"score": {"float": 216}})");
    // Nothing is set here: opening alone must make the copy.
    Preferences{file};
    EXPECT_EQ(readWholeFile(dir / "preferences.json.good"), readWholeFile(file));
    std::filesystem::remove(file);
    EXPECT_FLOAT_EQ(Preferences(file).getFloat("score"), 216) << "a file gone missing comes back from its copy";
}

// Every write, sync, close and rename of a save fails in turn, of the file and of its good
// copy. The file then holds the old value or the new one, the good copy a readable store, and
// the store reopened from them has lost nothing that a successful save reported.
TEST_F(PreferencesRecovery, aSaveThatFailsAtAnyStepLosesNothing) {
    // k is the number of the operation that fails. It grows by one each round until a save
    // finishes in fewer than k operations, which means that every step has had its turn to fail.
    for (int k = 1;; ++k) {
        std::filesystem::remove(file);
        std::filesystem::remove(dir / "preferences.json.good");
        // Uses the real file system, so each round starts with the value 1 in both the file and
        // its copy.
        Preferences(file).setInt("counter", 1);
        FailingFileSystem fs(k);
        bool saved = false;
        {
            LogCapture quiet;
            Preferences prefs(file, fs);
            prefs.setInt("counter", 2);
            // The log is how the test learns whether the save was reported as failed.
            saved = !quiet.contains("save failed");
        }
        bool failureHappened = fs.operations >= k;
        // The copy first: opening the file refreshes the copy from it.
        int inCopy = Preferences(dir / "preferences.json.good").getInt("counter", -1);
        int inFile = Preferences(file).getInt("counter", -1);
        // After a reported success only 2 is right. After a failure 1 is right too, and so is 2,
        // because a step can still fail once the new file is in place.
        EXPECT_TRUE(inFile == 2 || (!saved && inFile == 1)) << "k = " << k << ": " << inFile;
        EXPECT_TRUE(inCopy == 1 || inCopy == 2) << "k = " << k << ": " << inCopy;
        EXPECT_FALSE(std::filesystem::exists(dir / "preferences.json.tmp")) << "k = " << k;
        if (!failureHappened) {
            EXPECT_EQ(inCopy, 2);
            EXPECT_GT(k, 20) << "short writes of 7 bytes make many operations";
            break;
        }
        // Ends the test if the failing operation is reached round after round without end.
        ASSERT_LT(k, 200);
    }
}

// Setting what the store already holds touches no file; the same number of another kind does.
TEST_F(PreferencesRecovery, writingBackAnUnchangedValueSavesNothing) {
    FailingFileSystem fs(1 << 30); // counts, never fails
    Preferences prefs(file, fs);
    prefs.setInt("music", 1);
    const int afterFirst = fs.operations;
    ASSERT_GT(afterFirst, 0);
    prefs.setInt("music", 1);
    EXPECT_EQ(fs.operations, afterFirst);
    // The number is equal but the kind is not. If this save were skipped, the reopened store would
    // hold an integer and getFloat would return the fallback 0.
    prefs.setFloat("music", 1.0f);
    EXPECT_GT(fs.operations, afterFirst);
    EXPECT_EQ(Preferences(file).getFloat("music", 0), 1.0f);
}

TEST_F(PreferencesRecovery, aFolderDeletedWhileRunningIsMadeAgainByTheNextSave) {
    std::filesystem::path folder = dir / "data";
    std::filesystem::create_directory(folder);
    Preferences prefs(folder / "preferences.json");
    prefs.setInt("adCount", 1);
    std::filesystem::remove_all(folder);
    prefs.setFloat("score", 216);
    Preferences reopened(folder / "preferences.json");
    EXPECT_FLOAT_EQ(reopened.getFloat("score"), 216);
    EXPECT_EQ(reopened.getInt("adCount"), 1) << "the whole store is written, not only the change";
    EXPECT_TRUE(std::filesystem::exists(folder / "preferences.json.good"));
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
            // Counting goes on from the stored value. If each round began at 1 again, a higher
            // number left by an earlier round could hide a save lost in this one.
            for (int i = prefs.getInt("counter", 0) + 1;; ++i) {
                prefs.setInt("counter", i);
                reported(i);
            }
        },
        [&](int round, int32_t last) {
            LogCapture log;
            Preferences after(dir / "preferences.json");
            EXPECT_FALSE(log.contains("damaged")) << "round " << round;
            // Reported values start at 1, so the fallback -1 makes a lost counter fail here.
            EXPECT_GE(after.getInt("counter", -1), last) << "round " << round;
        });
}

TEST(AtomicWrite, aFailureAtAnyStepLeavesTheOldContentAndIsReported) {
    TempDir dir;
    auto file = dir / "DataFile.dat";
    const std::string oldContent = "old record";
    // 50 bytes in pieces of 7 take 8 writes, so the failure can also land in the middle of the
    // content.
    const std::string newContent(50, 'n');
    for (int k = 1;; ++k) {
        // Puts the old content back, since a round that failed after the rename leaves the new
        // one.
        ASSERT_EQ(writeFileAtomically(file, oldContent), "");
        FailingFileSystem fs(k);
        std::string error = writeFileAtomically(file, newContent, fs);
        std::string now = readWholeFile(file).value_or("<missing>");
        // An empty string means success, so the first one comes when k lies past the last
        // operation.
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
