#include "server/store/SqliteStore.h"

#include "server/api/Crypto.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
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
    EXPECT_TRUE(store.accountForToken(sha256("t0")));
    EXPECT_TRUE(store.accountForToken(sha256("t1")));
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

} // namespace
} // namespace updraft::server
