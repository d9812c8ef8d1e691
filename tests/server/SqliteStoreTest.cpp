#include "server/store/SqliteStore.h"

#include "support/TempDir.h"

#include "server/api/Crypto.h"

#include <gtest/gtest.h>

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
    for (const auto &entry : reopened.config())
        kept |= entry.key == "show_ads" && entry.value == "1";
    EXPECT_TRUE(kept) << "the defaults do not come back over an admin's value";
}

} // namespace
} // namespace updraft::server
