#include "server/store/SqliteStore.h"

#include "server/api/Crypto.h"
#include "support/TempDir.h"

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
    for (const auto& entry : reopened.config()) kept |= entry.key == "show_ads" && entry.value == "1";
    EXPECT_TRUE(kept) << "the defaults do not come back over an admin's value";
}

TEST(SqliteStore, signInsNeverEndOtherDevicesTokensButRevocationEndsThemAll) {
    updraft::test::TempDir folder;
    SqliteStore::Options options;
    options.file = folder / "server.sqlite";
    SqliteStore store(options);
    int64_t id = store.createAccount("Ann", sha256("t0"), 1).id;
    AssociationRequest request{.accountId = id, .platform = "google", .platformId = "g", .now = 2};
    store.associate(request);
    for (int i = 1; i <= 30; ++i)
        ASSERT_EQ(store.retrieve("google", "g", std::nullopt, sha256("t" + std::to_string(i)), 3).outcome,
                  RetrieveOutcome::Found);
    EXPECT_TRUE(store.accountForToken(sha256("t0"))) << "the first device still signed in after 30 others";
    EXPECT_EQ(store.revokeTokens(id), 32) << "the first, the association's and 30 sign-ins";
    for (int i = 0; i <= 30; ++i) EXPECT_FALSE(store.accountForToken(sha256("t" + std::to_string(i)))) << i;
}

TEST(SqliteStore, theFirstProofPinsTheIdentitysKey) {
    updraft::test::TempDir folder;
    SqliteStore::Options options;
    options.file = folder / "server.sqlite";
    SqliteStore store(options);
    int64_t id = store.createAccount("Ann", sha256("t0"), 1).id;
    IdentityKey mine{"ed25519", std::string(32, 'm')}, theirs{"ed25519", std::string(32, 't')};
    AssociationRequest request{.accountId = id, .platform = "google", .platformId = "g", .proof = mine, .now = 2};
    ASSERT_EQ(store.associate(request).outcome, AssociationOutcome::Associated);
    EXPECT_EQ(store.retrieve("google", "g", mine, sha256("t1"), 3).outcome, RetrieveOutcome::Found);
    EXPECT_EQ(store.retrieve("google", "g", theirs, sha256("t2"), 3).outcome, RetrieveOutcome::KeyRefused);
    EXPECT_EQ(store.retrieve("google", "g", std::nullopt, sha256("t3"), 3).outcome, RetrieveOutcome::KeyRefused)
        << "a pinned identity is never retrieved without its proof";
    EXPECT_FALSE(store.accountForToken(sha256("t2")));
    EXPECT_FALSE(store.accountForToken(sha256("t3")));
    EXPECT_TRUE(store.unlinkIdentity("google", "g"));
    EXPECT_EQ(store.retrieve("google", "g", theirs, sha256("t4"), 3).outcome, RetrieveOutcome::NotFound)
        << "unlinking forgets the identity and its key";
}

} // namespace
} // namespace updraft::server
