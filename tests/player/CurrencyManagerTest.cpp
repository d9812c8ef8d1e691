/*
 * Checks the gem balance through the real record file: a setGems call is followed by a read
 * through DataManager and by a count of the backups the app object was asked for. The fixture
 * gives each test its own harness, app object and manager. The test outside the fixture builds
 * these itself, so that the app object can be absent or can throw.
 */
#include "player/CurrencyManager.h"

#include "boot/VeloraGame.h"
#include "player/DataManager.h"
#include "support/EngineHarness.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

using namespace updraft;
using updraft::test::EngineHarness;
using updraft::test::LogCapture;

namespace {

class CurrencyManagerTest : public ::testing::Test {
protected:
    // Declared first because members are initialised in declaration order, and the next two
    // initialisers call harness.object.
    EngineHarness harness;
    VeloraGame& game = harness.object("VeloraGame").addComponent<VeloraGame>();
    CurrencyManager& currency = harness.object("CurrencyManager").addComponent<CurrencyManager>();
};

TEST_F(CurrencyManagerTest, theBalanceIsTheFilesCurrencyAndEveryChangeIsWrittenAndBackedUp) {
    EXPECT_EQ(CurrencyManager::Instance, &currency);
    EXPECT_EQ(currency.getGems(), 0);
    currency.setGems(currency.getGems() + 250);
    EXPECT_EQ(DataManager::Deserialize().currency, 250);
    EXPECT_EQ(game.progressBackupsRequested(), 1);
    currency.setGems(-40); // no bound is applied
    EXPECT_EQ(currency.getGems(), -40);
    EXPECT_EQ(DataManager::Deserialize().skinOwned.items(), std::vector<std::string>{"MainSkin"})
        << "the rest of the record is kept";
}

TEST_F(CurrencyManagerTest, settingTheSameBalanceStillWritesTheFileAndBacksUp) {
    currency.setGems(7);
    auto written = std::filesystem::last_write_time(DataManager::path());
    // The second save uses the same balance, so the contents could not show that it wrote. The
    // file coming back does.
    std::filesystem::remove(DataManager::path());
    currency.setGems(7);
    EXPECT_TRUE(std::filesystem::exists(DataManager::path()));
    EXPECT_GE(std::filesystem::last_write_time(DataManager::path()), written);
    EXPECT_EQ(game.progressBackupsRequested(), 2);
}

TEST_F(CurrencyManagerTest, aRecordWrittenByAnotherWriterIsTheNextBalance) {
    EXPECT_EQ(currency.getGems(), 0);
    PlayerData restored = PlayerData::defaultRecord();
    restored.currency = 9000;
    // Written past the manager, which has already read 0. A balance it held in memory would still
    // show 0 below.
    DataManager::Serialize(restored); // as a progress restore does
    EXPECT_EQ(currency.getGems(), 9000);
}

// The change is whole once the file is written: a missing app singleton or a failing backup
// loses the backup only, never the balance, and the caller hears no error.
TEST(CurrencyManagerBackup, aBalanceIsWrittenAndKeptWhateverTheBackupDoes) {
    struct ThrowingApp : VeloraGame {
        void saveProgressToServer() override { throw std::runtime_error("backend down"); }
    };
    for (bool withApp : {false, true}) {
        EngineHarness harness;
        if (withApp) harness.object("VeloraGame").addComponent<ThrowingApp>();
        auto& currency = harness.object("CurrencyManager").addComponent<CurrencyManager>();
        LogCapture log;
        // Both rounds must leave 321 in the file; they differ only in the line that is logged.
        EXPECT_NO_THROW(currency.setGems(321)) << (withApp ? "failing backup" : "no app singleton");
        EXPECT_EQ(DataManager::Deserialize().currency, 321);
        EXPECT_TRUE(log.contains(withApp ? "the progress backup failed: backend down" : "is not backed up"));
    }
}

TEST_F(CurrencyManagerTest, survivesSceneLoadsAndALaterInstanceTakesOver) {
    harness.loadScene("TestScene");
    EXPECT_EQ(CurrencyManager::Instance, &currency);
    // The first component is still there, so Instance has to follow the newer one and not the
    // first.
    auto& second = harness.object("Another").addComponent<CurrencyManager>();
    EXPECT_EQ(CurrencyManager::Instance, &second);
}

} // namespace
