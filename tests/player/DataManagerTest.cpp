#include "support/FailingFileSystem.h"
#include "support/LogCapture.h"
#include "support/SigkillRounds.h"
#include "support/TempDir.h"

#include "platform/core/Settings.h"
#include "platform/io/DataFolder.h"
#include "platform/io/FileSystem.h"
#include "platform/io/NrbfModel.h"
#include "player/DataManager.h"
#include "player/PlayerDataFormat.h"

#include <gtest/gtest.h>

#include <fstream>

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
        Settings::instance().set("data_dir", dir.path().string());
        DataFolder::refresh();
    }
    void TearDown() override {
        DataManager::setFileSystem(nullptr);
        Settings::instance().reset();
        DataFolder::refresh();
    }
    std::string fileBytes() const { return readWholeFile(dir / "DataFile.dat").value_or("<missing>"); }
    void putFile(const std::string& bytes) const { std::ofstream(dir / "DataFile.dat", std::ios::binary) << bytes; }
};

TEST_F(DataManagerTest, withNoFileReadingGivesTheDefaultRecordAndWritesIt) {
    EXPECT_EQ(DataManager::path(), dir / "DataFile.dat");
    PlayerData read = DataManager::Deserialize();
    EXPECT_EQ(read, PlayerData::defaultRecord());
    EXPECT_EQ(fileBytes(), PlayerDataFormat::encode(PlayerData::defaultRecord()));
}

TEST_F(DataManagerTest, everyReadGivesAFreshRecordAndOnlyAWriteChangesTheFile) {
    PlayerData first = DataManager::Deserialize();
    PlayerData second = DataManager::Deserialize();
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
    EXPECT_NE(read.toJson().find(R"("dailyRewardDate":"")"), std::string::npos);
}

TEST_F(DataManagerTest, aDamagedFileFailsEveryReadWithALogLineUntilItIsWrittenAnew) {
    std::string valid = PlayerDataFormat::encode(PlayerData::defaultRecord());
    putFile(valid.substr(0, valid.size() / 2));
    LogCapture log;
    for (int read = 0; read < 2; ++read)
        EXPECT_THROW(DataManager::Deserialize(), nrbf::FormatError);
    EXPECT_EQ(log.count("Failed to deserialize. Reason: byte "), 2u);
    EXPECT_EQ(fileBytes(), valid.substr(0, valid.size() / 2)) << "the damaged file is left as it is";

    PlayerData restored = PlayerData::defaultRecord();
    restored.currency = 42;
    DataManager::Serialize(restored);
    EXPECT_EQ(DataManager::Deserialize().currency, 42);
}

TEST_F(DataManagerTest, aHugeFileIsRefusedWithoutBeingLoaded) {
    putFile(std::string(8 << 20, '\0'));
    LogCapture log;
    EXPECT_THROW(DataManager::Deserialize(), nrbf::FormatError);
    EXPECT_TRUE(log.contains("Failed to deserialize. Reason: the data is larger than the 1048576 bytes"));
}

TEST_F(DataManagerTest, aStreamOfAnotherClassIsATypeErrorWithoutALogLine) {
    std::string other = PlayerDataFormat::encode(PlayerData{});
    other.replace(other.find("PlayerData"), 10, "PlayerDatb");
    putFile(other);
    LogCapture log;
    EXPECT_THROW(DataManager::Deserialize(), WrongRootTypeError);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(DataManagerTest, aRecordThatCannotBeWrittenIsLoggedAndLeavesTheFile) {
    DataManager::Serialize(PlayerData::defaultRecord());
    PlayerData bad;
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

// Every write, sync, close and rename of a save fails in turn, in each way a disk can fail.
// The file then holds the old record or the new one byte for byte, and the caller hears of the
// failure; a failed sync is a failed save.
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
        for (int k = 1;; ++k) {
            DataManager::setFileSystem(nullptr);
            DataManager::Serialize(oldRecord);
            FailingFileSystem fs(k, failure);
            DataManager::setFileSystem(&fs);
            bool failed = false;
            try {
                DataManager::Serialize(newRecord);
            } catch (const DataFileError&) {
                failed = true;
            }
            std::string now = fileBytes();
            if (!failed) {
                EXPECT_EQ(now, newBytes);
                EXPECT_GT(k, 20) << "short writes of 7 bytes make many operations";
                break;
            }
            // The folder sync is the last operation, after the rename: then the new record is in place.
            bool failedLast = fs.operations == k;
            EXPECT_TRUE(now == oldBytes || (failedLast && now == newBytes)) << "k = " << k;
            EXPECT_FALSE(std::filesystem::exists(dir / "DataFile.dat.tmp")) << "k = " << k;
            DataManager::setFileSystem(nullptr);
            EXPECT_NO_THROW(DataManager::Deserialize()) << "k = " << k;
            ASSERT_LT(k, 200);
        }
    }
}

// A child process keeps saving a growing balance and reports each one once Serialize returned.
// Killed at any moment, it leaves a file that reads and holds at least the last balance reported.
TEST_F(DataManagerTest, aSaveKilledAtAnyMomentLeavesAReadableFile) {
    test::runSigkillRounds(
        25, 2024, 30,
        [](const std::function<void(int32_t)>& reported) {
            PlayerData data = DataManager::Deserialize();
            for (int i = 0; i < 200; ++i) data.skinOwned.add("Skin" + std::to_string(i)); // a few kilobytes
            for (int32_t gems = data.currency + 1;; ++gems) {
                data.currency = gems;
                DataManager::Serialize(data);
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
