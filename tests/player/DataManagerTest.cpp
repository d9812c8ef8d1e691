/*
 * Drives DataManager against a real temporary folder through saves, reads, damaged files, injected
 * disk errors and processes killed while saving. A save leaves DataFile.dat and a second copy,
 * DataFile.dat.good. The tests damage or remove one or both, then check the record returned, the
 * bytes on disk, the notices queued and the lines logged. The settings, data folder, notices and
 * file system in use are shared by the whole process, so the fixture points them at its own folder
 * before a test and puts them back afterwards.
 */
#include "player/DataManager.h"

#include "platform/core/Settings.h"
#include "platform/io/DataFolder.h"
#include "platform/io/FileSystem.h"
#include "platform/io/NrbfModel.h"
#include "platform/io/PlayerNotices.h"
#include "player/PlayerDataFormat.h"
#include "support/FailingFileSystem.h"
#include "support/LogCapture.h"
#include "support/SigkillRounds.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

using namespace updraft;
using updraft::test::FailingFileSystem;
using updraft::test::LogCapture;
using updraft::test::TempDir;

namespace {

// A data folder of its own for each test.
class DataManagerTest : public ::testing::Test {
protected:
    TempDir dir;

    void SetUp() override {
        // The setting has to be in place before the refresh, which makes DataManager::path() point
        // into this test's folder.
        Settings::instance().set("data_dir", dir.path().string());
        DataFolder::refresh();
        PlayerNotices::clear();
    }
    void TearDown() override {
        // Some tests install a FailingFileSystem that lives on their stack. Dropping it here keeps
        // the next test from using a dead pointer when a test ends early on a failed assertion.
        DataManager::setFileSystem(nullptr);
        PlayerNotices::clear();
        Settings::instance().reset();
        DataFolder::refresh();
    }
    // A file that is absent reads as the text "<missing>", so a comparison with expected bytes
    // fails with a clear value.
    std::string fileBytes() const { return readWholeFile(dir / "DataFile.dat").value_or("<missing>"); }
    void putFile(const std::string& bytes, const std::string& name = "DataFile.dat") const {
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }
    // Matches on the start of the name, so the default prefix does not count copies named
    // DataFile.dat.good.damaged-, and the two kinds can be counted apart.
    std::vector<std::filesystem::path> damagedCopies(const std::string& prefix = "DataFile.dat.damaged-") const {
        std::vector<std::filesystem::path> found;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            if (entry.path().filename().string().starts_with(prefix)) found.push_back(entry.path());
        return found;
    }
};

TEST_F(DataManagerTest, withNoFileReadingGivesTheDefaultRecordAndWritesIt) {
    EXPECT_EQ(DataManager::path(), dir / "DataFile.dat");
    PlayerData read = DataManager::Deserialize();
    EXPECT_EQ(read, PlayerData::defaultRecord());
    // The read itself created the file; nothing was saved before it.
    EXPECT_EQ(fileBytes(), PlayerDataFormat::encode(PlayerData::defaultRecord()));
}

TEST_F(DataManagerTest, everyReadGivesAFreshRecordAndOnlyAWriteChangesTheFile) {
    PlayerData first = DataManager::Deserialize();
    PlayerData second = DataManager::Deserialize();
    // Changes only the caller's copy. If records were shared, the second one or the next read
    // would show 500 gems.
    first.currency = 500;
    first.skinOwned.add("Zeppelin");
    EXPECT_EQ(second, PlayerData::defaultRecord());
    EXPECT_EQ(DataManager::Deserialize(), PlayerData::defaultRecord());
    DataManager::Serialize(first);
    EXPECT_EQ(DataManager::Deserialize(), first);
}

TEST_F(DataManagerTest, anAbsentDateIsWrittenAsANullAndReadBackAbsent) {
    DataManager::Serialize(PlayerData{});
    PlayerData read = DataManager::Deserialize();
    EXPECT_FALSE(read.dailyRewardDate.has_value());
    // The JSON form has no null here: an absent date and an empty one both appear as an empty
    // string, which is why has_value is checked separately.
    EXPECT_NE(read.toJson().find(R"("dailyRewardDate":"")"), std::string::npos);
}

// A file the game cannot read must not break every later read: it is kept aside, under a
// name of its own, and the record comes back from the last good copy.
TEST_F(DataManagerTest, anUnreadableFileIsKeptAsideAndTheRecordComesBackFromTheGoodCopy) {
    PlayerData saved = PlayerData::defaultRecord();
    saved.currency = 216;
    saved.skinOwned.add("Zeppelin");
    const std::string valid = PlayerDataFormat::encode(saved);
    std::string otherClass = valid;
    // Both names are ten characters long, so the length byte and the rest of the stream stay
    // valid. The stream still parses but its root has another class, which is why this case
    // expects no "Failed to deserialize" line.
    otherClass.replace(otherClass.find("PlayerData"), 10, "PlayerDatb");
    struct Case {
        std::string bytes;
        const char* logged; // the reader's line, or nothing for a stream of another class
        const char* why;
    };
    // The huge case is 8 << 20 = 8388608 bytes, eight times the limit of 1048576 named in its
    // message.
    const Case cases[] = {
        {valid.substr(0, valid.size() / 2), "Failed to deserialize. Reason: byte", "cut short"},
        {std::string(8 << 20, '\0'), "Failed to deserialize. Reason: the data is larger than the 1048576 bytes",
         "huge: refused without being loaded"},
        {otherClass, nullptr, "a stream of another class"},
    };
    for (const Case& c : cases) {
        PlayerNotices::clear();
        // Saving first brings both the file and its good copy back to the saved record; putFile
        // then damages the file alone.
        DataManager::Serialize(saved);
        putFile(c.bytes);
        LogCapture log;
        EXPECT_EQ(DataManager::Deserialize(), saved) << c.why;
        if (c.logged)
            EXPECT_TRUE(log.contains(c.logged)) << c.why;
        else
            EXPECT_FALSE(log.contains("Failed to deserialize")) << c.why;
        EXPECT_TRUE(log.contains("the record comes back from the last good copy")) << c.why;
        std::vector<std::filesystem::path> copies = damagedCopies();
        ASSERT_EQ(copies.size(), 1u) << c.why;
        EXPECT_EQ(readWholeFile(copies[0]), c.bytes) << "kept byte for byte: " << c.why;
        // Removed so that the next case again finds exactly one damaged copy.
        std::filesystem::remove(copies[0]);
        EXPECT_EQ(fileBytes(), valid) << "the file is good again: " << c.why;
        ASSERT_EQ(PlayerNotices::pending().size(), 1u) << c.why;
        EXPECT_EQ(PlayerNotices::pending()[0].kind, NoticeKind::Restored) << c.why;
    }
}

TEST_F(DataManagerTest, withoutAGoodCopyTheDefaultRecordReplacesAnUnreadableFile) {
    // No save has run in this folder, so there is no good copy to fall back on.
    putFile("not a stream");
    LogCapture log;
    EXPECT_EQ(DataManager::Deserialize(), PlayerData::defaultRecord());
    EXPECT_TRUE(log.contains("the record comes back from the default record"));
    EXPECT_EQ(damagedCopies().size(), 1u);
    ASSERT_EQ(PlayerNotices::pending().size(), 1u);
    EXPECT_EQ(PlayerNotices::pending()[0].kind, NoticeKind::Lost);

    PlayerNotices::clear();
    // This save makes a good copy, so that the two putFile calls below can damage both sources at
    // once.
    DataManager::Serialize(PlayerData::defaultRecord());
    putFile("damaged again");
    putFile("damaged good copy", "DataFile.dat.good");
    EXPECT_EQ(DataManager::Deserialize(), PlayerData::defaultRecord()) << "a damaged good copy is no source";
    // One copy is left from the first read above and one comes from this read, so a second damaged
    // file must not overwrite the first.
    EXPECT_EQ(damagedCopies().size(), 2u) << "every damaged file is kept under its own name";
    EXPECT_EQ(damagedCopies("DataFile.dat.good.damaged-").size(), 1u) << "the damaged good copy is kept too";
    EXPECT_EQ(PlayerNotices::pending().at(0).kind, NoticeKind::Lost);
}

TEST_F(DataManagerTest, everySaveRefreshesTheGoodCopyAndAMissingFileComesBackFromIt) {
    PlayerData saved = PlayerData::defaultRecord();
    saved.currency = 75;
    DataManager::Serialize(saved);
    EXPECT_EQ(readWholeFile(dir / "DataFile.dat.good"), fileBytes());
    std::filesystem::remove(dir / "DataFile.dat");
    EXPECT_EQ(DataManager::Deserialize(), saved);
    // Coming back from the good copy is reported to the player even though no damaged file was
    // found.
    EXPECT_EQ(PlayerNotices::pending().size(), 1u);
}

TEST_F(DataManagerTest, aFolderDeletedWhileRunningIsMadeAgainByTheNextSave) {
    DataManager::Serialize(PlayerData::defaultRecord());
    // Takes the folder itself and the good copy with it, so the next save has to create the
    // directory before it can write either file.
    std::filesystem::remove_all(dir.path());
    PlayerData next = PlayerData::defaultRecord();
    next.currency = 5;
    DataManager::Serialize(next);
    EXPECT_EQ(DataManager::Deserialize(), next);
    EXPECT_TRUE(std::filesystem::exists(dir / "DataFile.dat.good"));
}

TEST_F(DataManagerTest, aRecordThatCannotBeWrittenIsLoggedAndLeavesTheFile) {
    DataManager::Serialize(PlayerData::defaultRecord());
    PlayerData bad;
    // The byte 0xFF cannot occur in UTF-8, so the save fails while encoding, with a FormatError
    // and not a DataFileError, and the stored record stays as it was.
    bad.skinOwned.add("\xFF");
    LogCapture log;
    EXPECT_THROW(DataManager::Serialize(bad), nrbf::FormatError);
    EXPECT_TRUE(log.contains("Failed to serialize. Reason: a string to write is not valid UTF-8"));
    EXPECT_EQ(DataManager::Deserialize(), PlayerData::defaultRecord());
}

TEST_F(DataManagerTest, fileSystemErrorsReachTheCallerWithoutALogLine) {
    std::filesystem::create_directory(dir / "DataFile.dat"); // a folder where the file belongs
    LogCapture log;
    EXPECT_THROW(DataManager::Serialize(PlayerData{}), DataFileError);
    EXPECT_THROW(DataManager::Deserialize(), DataFileError);
    EXPECT_TRUE(log.lines().empty());
}

// Every write, sync, close and rename of a save fails in turn, of the file and then of its
// good copy, in each way a disk can fail. The file then holds the old record or the new one
// byte for byte, the caller hears of a failed save of the file, and the good copy holds one of
// the two records; a failed sync is a failed save.
TEST_F(DataManagerTest, aSaveThatFailsAtAnyStepLeavesTheOldRecordOrTheNewOne) {
    PlayerData oldRecord = PlayerData::defaultRecord();
    oldRecord.currency = 10;
    PlayerData newRecord = oldRecord;
    newRecord.currency = 20;
    newRecord.trailOwned.add("Comet");
    const std::string oldBytes = PlayerDataFormat::encode(oldRecord);
    const std::string newBytes = PlayerDataFormat::encode(newRecord);
    for (auto failure : {FailingFileSystem::Failure::IoError, FailingFileSystem::Failure::DiskFull,
                         FailingFileSystem::Failure::ShortWrite}) {
        // The k-th file operation of the save is the one that fails. Counting up until a save ends
        // with fewer than k operations reaches each step without knowing their number: if a save
        // takes 50, rounds 1 to 50 fail and round 51 ends the loop.
        for (int k = 1;; ++k) {
            DataManager::setFileSystem(nullptr);
            // Written through the real file system, so each round starts with the old record in
            // both files.
            DataManager::Serialize(oldRecord);
            FailingFileSystem fs(k, failure);
            DataManager::setFileSystem(&fs);
            bool failed = false;
            try {
                LogCapture quiet;
                DataManager::Serialize(newRecord);
            } catch (const DataFileError&) {
                failed = true;
            }
            // Put back before the checks read and save again, and before fs goes out of scope.
            DataManager::setFileSystem(nullptr);
            std::string now = fileBytes();
            std::string copy = readWholeFile(dir / "DataFile.dat.good").value_or("<missing>");
            EXPECT_TRUE(copy == oldBytes || copy == newBytes) << "k = " << k;
            EXPECT_FALSE(std::filesystem::exists(dir / "DataFile.dat.tmp")) << "k = " << k;
            EXPECT_FALSE(std::filesystem::exists(dir / "DataFile.dat.good.tmp")) << "k = " << k;
            if (fs.operations < k) { // nothing failed: the save is whole
                EXPECT_FALSE(failed);
                EXPECT_EQ(now, newBytes);
                EXPECT_EQ(copy, newBytes);
                EXPECT_GT(k, 40) << "short writes of 7 bytes make many operations";
                break;
            }
            if (failed) {
                // The folder sync is the file's last operation, after the rename: then the new
                // record is in place.
                bool failedLast = fs.operations == k;
                EXPECT_TRUE(now == oldBytes || (failedLast && now == newBytes)) << "k = " << k;
                // The good copy is saved after the file, so when the file's own save fails the
                // copy has not been touched.
                EXPECT_EQ(copy, oldBytes) << "k = " << k;
            } else {
                EXPECT_EQ(now, newBytes) << "only the good copy's save failed: k = " << k;
            }
            EXPECT_NO_THROW(DataManager::Deserialize()) << "k = " << k;
            // Ends the test if a save never gets through, since the loop has no other bound.
            ASSERT_LT(k, 400);
        }
    }
}

// A child process keeps saving a growing balance and reports each one once Serialize returned.
// Killed at any moment, it leaves a file that reads and holds at least the last balance reported.
TEST_F(DataManagerTest, aSaveKilledAtAnyMomentLeavesAReadableFile) {
    test::runSigkillRounds(
        25, 2024, 30,
        [](const std::function<void(int32_t)>& reported) {
            // Starts from the record now on disk, so the balance grows on from what an earlier
            // kill left.
            PlayerData data = DataManager::Deserialize();
            for (int i = 0; i < 200; ++i) data.skinOwned.add("Skin" + std::to_string(i)); // a few kilobytes
            for (int32_t gems = data.currency + 1;; ++gems) {
                data.currency = gems;
                DataManager::Serialize(data);
                // Reported only after Serialize has returned. A kill between the two leaves the
                // file ahead of the report, for example 42 on disk with 41 reported, so the check
                // below is "at least" and not "equal".
                reported(gems);
            }
        },
        [](int round, int32_t last) {
            PlayerData after;
            ASSERT_NO_THROW(after = DataManager::Deserialize()) << "round " << round;
            EXPECT_GE(after.currency, last) << "round " << round;
        });
}

} // namespace
