#include "server/store/SqliteStore.h"

#include "server/api/Crypto.h"
#include "server/store/SqliteDatabase.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace updraft::server {
namespace {

TEST(SqliteStore, isOneWalFileThatKeepsItsDataAcrossOpens) {
    updraft::test::TempDir folder;
    SqliteStore::Options options;
    options.file = folder / "server.sqlite";
    int64_t id = 0;
    {
        SqliteStore store(options);
        EXPECT_EQ(store.journalMode(), "wal");
        id = store.createAccount("Ann", sha256("token-a"), 100).id;
        store.setConfig("show_ads", "1");
    }
    SqliteStore reopened(options);
    auto account = reopened.accountForToken(sha256("token-a"));
    ASSERT_TRUE(account);
    EXPECT_EQ(account->id, id);
    EXPECT_FALSE(reopened.accountForToken("token-a")) << "a token is found by its digest only";
    bool kept = false;
    for (const auto& entry : reopened.config()) kept |= entry.key == "show_ads" && entry.value == "1";
    EXPECT_TRUE(kept) << "the defaults do not come back over an admin's value";
}

// Writes that wait together share one commit; a write that fails in a batch is undone alone.
TEST(SqliteStore, writesWaitingTogetherShareOneCommitAndAFailedOneIsUndoneAlone) {
    updraft::test::TempDir folder;
    SqliteStore store({.file = folder / "server.sqlite", .batchSize = 3, .batchWait = std::chrono::seconds(5)});
    uint64_t before = store.batchesCommitted();
    std::atomic<int> made{0}, refused{0};
    std::vector<std::thread> writers;
    for (int i = 0; i < 2; ++i)
        writers.emplace_back([&, i] {
            store.createAccount("Pilot", sha256("t" + std::to_string(i)), 1);
            ++made;
        });
    writers.emplace_back([&] {
        try {
            store.rename(987654, "Nobody");
        } catch (const std::runtime_error&) {
            ++refused;
        }
    });
    for (auto& writer : writers) writer.join();
    EXPECT_EQ(made.load(), 2);
    EXPECT_EQ(refused.load(), 1) << "the failed write's own error reaches its caller";
    EXPECT_EQ(store.batchesCommitted() - before, 1u) << "three writes, one commit: the batch filled up";
    EXPECT_EQ(store.batchesRunAgain(), 0u) << "a write that failed before changing anything needs no undo";
    EXPECT_TRUE(store.accountForToken(sha256("t0")));
    EXPECT_TRUE(store.accountForToken(sha256("t1")));
}

int64_t countRows(const std::filesystem::path& file, const char* sql) {
    SqliteConnection connection(file, true);
    auto row = connection.query(sql);
    return row->step() ? row->integer(0) : -1;
}

// A store made before tokens noted their last use gets the column on its next start and keeps
// every token.
TEST(SqliteStore, aStoreMadeBeforeTokensNotedTheirUseGainsTheColumnAndKeepsItsTokens) {
    updraft::test::TempDir folder;
    std::filesystem::path file = folder / "server.sqlite";
    SqliteStore({.file = file}).createAccount("Old", sha256("old"), 1);
    {
        SqliteConnection connection(file, false);
        connection.exec("ALTER TABLE tokens DROP COLUMN used_at");
    }
    EXPECT_EQ(countRows(file, "SELECT count(*) FROM pragma_table_info('tokens') WHERE name = 'used_at'"), 0);
    SqliteStore store({.file = file});
    auto account = store.accountForToken(sha256("old"));
    ASSERT_TRUE(account);
    EXPECT_EQ(account->tokenUsedAt, 0);
    EXPECT_TRUE(store.touchToken(sha256("old"), 5));
    EXPECT_EQ(store.accountForToken(sha256("old"))->tokenUsedAt, 5);
}

// A batch runs without a savepoint for each write; one write that fails after changing rows
// (an account made, then its token refused as taken) sends the batch round again with them.
TEST(SqliteStore, aWriteThatFailsAfterChangingRowsIsUndoneAloneAndTheRestOfItsBatchStands) {
    updraft::test::TempDir folder;
    std::filesystem::path file = folder / "server.sqlite";
    SqliteStore({.file = file}).createAccount("Taken", sha256("taken"), 1);
    SqliteStore store({.file = file, .batchSize = 4, .batchWait = std::chrono::seconds(5)});
    uint64_t before = store.batchesCommitted();
    std::atomic<int> made{0}, refused{0};
    auto attempt = [&](std::function<void()> write) {
        return std::thread([&made, &refused, write] {
            try {
                write();
                ++made;
            } catch (const std::runtime_error&) {
                ++refused;
            }
        });
    };
    std::vector<std::thread> writers;
    writers.push_back(attempt([&] { store.createAccount("Ann", sha256("ann"), 2); }));
    writers.push_back(attempt([&] { store.createAccount("Copy", sha256("taken"), 2); }));
    writers.push_back(attempt([&] { store.rename(987654, "Nobody"); }));
    writers.push_back(attempt([&] { store.createAccount("Bea", sha256("bea"), 2); }));
    for (auto& writer : writers) writer.join();
    EXPECT_EQ(made.load(), 2);
    EXPECT_EQ(refused.load(), 2);
    EXPECT_EQ(store.batchesCommitted() - before, 1u);
    EXPECT_EQ(store.batchesRunAgain(), 1u);
    EXPECT_EQ(countRows(file, "SELECT count(*) FROM accounts"), 3) << "no account is left without its token";
    EXPECT_EQ(countRows(file, "SELECT count(*) FROM accounts WHERE name = 'Copy'"), 0);
    EXPECT_TRUE(store.accountForToken(sha256("ann")));
    EXPECT_TRUE(store.accountForToken(sha256("bea")));
}

// With savepoints deferred, a savepoint only watches; leaving it after rows changed is the
// one case that needs the transaction undone.
TEST(SqliteSavepoint, deferredAsksForTheUndoOnlyWhenChangedRowsAreLeftBehind) {
    updraft::test::TempDir folder;
    SqliteConnection connection(folder / "plain.sqlite", false);
    connection.exec("CREATE TABLE t (x INTEGER)");
    struct Case {
        bool changeRows;
        bool commit;
        bool undoWanted;
    } cases[] = {{false, false, false}, {false, true, false}, {true, true, false}, {true, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "change " << c.changeRows << ", commit " << c.commit);
        SqliteTransaction transaction(connection);
        connection.deferSavepoints(true);
        {
            SqliteSavepoint write(connection);
            if (c.changeRows) connection.query("INSERT INTO t VALUES (1)")->run();
            if (c.commit) write.commit();
        }
        EXPECT_EQ(connection.undoWanted(), c.undoWanted);
        connection.deferSavepoints(false);
    }
}

TEST(SqliteStore, aBatchSizeOfOneCommitsEveryWriteAlone) {
    updraft::test::TempDir folder;
    SqliteStore store({.file = folder / "server.sqlite", .batchSize = 1});
    uint64_t before = store.batchesCommitted();
    std::vector<std::thread> writers;
    for (int i = 0; i < 4; ++i)
        writers.emplace_back([&, i] {
            for (int j = 0; j < 10; ++j)
                store.createAccount("Pilot", sha256(std::to_string(i) + "-" + std::to_string(j)), 1);
        });
    for (auto& writer : writers) writer.join();
    EXPECT_EQ(store.batchesCommitted() - before, 40u);
}

// The log starts over only once all of it is copied into the file, which writes that never
// pause would never allow: the writer catches up with the copy now and then, and the log stays
// near its length instead of growing with every write.
TEST(SqliteStore, theLogStartsOverWhileWritesGoOn) {
    updraft::test::TempDir folder;
    SqliteStore store({.file = folder / "server.sqlite", .walRestartPages = 64});
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([&, t] {
            for (int i = 0; i < 20000 && store.logCatchUps() < 3; ++i)
                store.createAccount("Pilot", sha256(std::to_string(t) + "-" + std::to_string(i)), 1);
        });
    for (auto& writer : writers) writer.join();
    EXPECT_GE(store.logCatchUps(), 3u);
    // The log reaches a size that depends on how far behind the copy runs on a busy machine
    // (35 MiB seen under a parallel build), but a log that never started over would hold every
    // one of the 80,000 writes: hundreds of MiB.
    EXPECT_LT(std::filesystem::file_size(folder / "server.sqlite-wal"), 128u << 20);
}

// A store whose all-time "single" board is full: 100 players (as many rows as the cache keeps)
// with the scores 1000 to 1099.
struct StoreWithBoard : ::testing::Test {
    updraft::test::TempDir folder;
    std::function<void()> afterBoardRead;
    std::unique_ptr<SqliteStore> store;
    std::vector<int64_t> players;
    int signatures = 0;

    void SetUp() override {
        store = std::make_unique<SqliteStore>(
            SqliteStore::Options{.file = folder / "server.sqlite", .afterBoardRead = [this] {
                                     if (afterBoardRead) std::exchange(afterBoardRead, nullptr)();
                                 }});
        for (int i = 0; i < 100; ++i) {
            players.push_back(
                store->createAccount("Pilot " + std::to_string(i), sha256("t" + std::to_string(i)), 1).id);
            submit(players.back(), 1000 + i);
        }
    }
    void submit(int64_t accountId, int64_t value) {
        ScoreWrite write =
            store->submitScore(accountId, "single", value, 604800, "s" + std::to_string(++signatures), 10, ScoreRule{});
        ASSERT_EQ(write.outcome, SignedWrite::Stored);
    }
    std::vector<BoardRow> board() { return store->topScores("single", allTimePeriod, 25); }
};

TEST_F(StoreWithBoard, aBoardReadBeforeACommitIsNotKeptForReadsAfterIt) {
    int64_t newcomer = store->createAccount("Newcomer", sha256("n"), 1).id;
    // Between the read and its caching, a record is committed (and answered).
    afterBoardRead = [&] { submit(newcomer, 5000); };
    EXPECT_EQ(board().front().score, 1099) << "the read itself came before the commit";
    auto after = board();
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(after.front().accountId, newcomer) << "a board read before the commit was kept";
}

TEST_F(StoreWithBoard, aBoardIsKeptThroughWritesThatCannotReachIt) {
    int64_t newcomer = store->createAccount("Newcomer", sha256("n"), 1).id;
    auto first = board();
    uint64_t reads = store->boardsRead();
    submit(newcomer, 999);
    store->saveProgress(newcomer, "{}", "p1", 10);
    store->createAccount("Another", sha256("a"), 1);
    EXPECT_EQ(board().size(), first.size());
    EXPECT_EQ(store->boardsRead(), reads) << "writes below the kept rows dropped the board";

    submit(players[0], 1500); // the lowest kept row climbs to the top
    EXPECT_EQ(board().front().accountId, players[0]);
    store->rename(players[0], "Ace");
    EXPECT_EQ(board().front().name, "Ace");
    store->setBanned(players[0], true, 20);
    EXPECT_NE(board().front().accountId, players[0]);
    EXPECT_EQ(store->boardsRead(), reads + 3);
}

} // namespace
} // namespace updraft::server
