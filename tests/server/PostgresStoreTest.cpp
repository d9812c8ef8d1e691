/*
 * Runs the store against a real PostgreSQL, with a new database for each test. Two or more stores
 * opened on one URL stand for servers that share a database, and threads make them compete for the
 * same migration or the same window. The other tests read the planner's text for a query and
 * restart the database under a store's open connections. Where the store's own answers are not
 * enough, a direct connection reads or changes the tables behind its back.
 */
#include "server/store/PostgresStore.h"

#include "TestPostgres.h"

#include "server/api/Crypto.h"
#include "server/store/PostgresConnection.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace updraft::server {
namespace {

using test::TestPostgres;

TEST(PostgresStore, serversStartingTogetherMigrateTheSchemaOnceAndANewerSchemaIsRefused) {
    UPDRAFT_NEED_POSTGRES(pg);
    std::string url = pg->newDatabase();
    // Sized before the threads start, so each thread fills a slot of its own and needs no lock:
    // the vector never grows and the references stay valid.
    std::vector<std::unique_ptr<PostgresStore>> stores(4);
    std::atomic<int> failures{0};
    std::vector<std::thread> starting;
    for (auto& store : stores)
        starting.emplace_back([&] {
            // An exception that leaves a thread's function ends the whole test program, so it is
            // counted here and judged after the join.
            try {
                store = std::make_unique<PostgresStore>(PostgresStore::Options{.url = url, .connections = 2});
            } catch (const std::exception&) {
                ++failures;
            }
        });
    for (auto& thread : starting) thread.join();
    // This must stop the test: a failed start leaves a null pointer, and stores[0] is used next.
    ASSERT_EQ(failures.load(), 0);
    EXPECT_EQ(stores[0]->schemaVersion(), 8);
    PostgresConnection direct(url);
    EXPECT_EQ(direct.run("SELECT count(*) FROM schema_migrations").integer(0, 0), 8) << "each version once";
    // In pg_class, "u" marks an unlogged table and "p" a permanent one. PostgreSQL empties an
    // unlogged table after a crash, so only counts that may be lost belong there.
    EXPECT_EQ(direct.run("SELECT relpersistence FROM pg_class WHERE relname = 'limiter_windows'").text(0, 0), "u")
        << "the limiters' counts write no WAL";
    EXPECT_EQ(direct.run("SELECT count(*) FROM config").integer(0, 0), 4) << "the defaults seeded once";

    // Version 99 stands for a migration made by a later server; the next store to open must notice
    // it in its constructor.
    direct.exec("INSERT INTO schema_migrations(version, applied_at) VALUES (99, 0)");
    try {
        PostgresStore tooOld({.url = url});
        ADD_FAILURE() << "a server started on a schema newer than it knows";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("newer than this server"), std::string::npos) << e.what();
    }
}

TEST(PostgresStore, aTopBoardIsReadFromItsIndexWithoutSortingTheScores) {
    UPDRAFT_NEED_POSTGRES(pg);
    PostgresStore store({.url = pg->newDatabase()});
    int64_t week = 1766361600;
    // The plan depends on the amount of data: for a small table PostgreSQL tends to prefer a
    // sequential scan and a sort, and the checks below would then fail with a good index in place.
    store.seedForLoad(20000, 60000, {}, week, week + 100, 7);
    std::string plan = store.explainTopScores("single", allTimePeriod, 25);
    EXPECT_NE(plan.find("Limit"), std::string::npos) << plan;
    EXPECT_NE(plan.find("best_scores_ranked"), std::string::npos) << plan;
    EXPECT_EQ(plan.find("Sort"), std::string::npos) << "a sort reads every score of the board\n" << plan;
    EXPECT_EQ(plan.find("Seq Scan on best_scores"), std::string::npos) << plan;
    // A cache for the accounts' names is sized for the whole board, not for 25 rows.
    EXPECT_EQ(plan.find("Memoize"), std::string::npos) << plan;
    auto board = store.topScores("single", allTimePeriod, 25);
    ASSERT_EQ(board.size(), 25u);
    for (size_t i = 1; i < board.size(); ++i) EXPECT_GE(board[i - 1].score, board[i].score);
}

TEST(PostgresStore, theLastEventOfAWindowGoesToOneOfManyServers) {
    UPDRAFT_NEED_POSTGRES(pg);
    std::string url = pg->newDatabase();
    PostgresStore first({.url = url}), second({.url = url});
    // Eight threads make ten attempts each, so 80 compete for 25 places and 55 must be refused.
    // Checking and counting in separate steps would let two servers take the last place.
    constexpr int limit = 25;
    std::atomic<int> taken{0};
    std::vector<std::thread> callers;
    // `t` is captured by value because the loop changes it while the threads run. The rest may be
    // references, as the threads are joined before those variables end.
    for (int t = 0; t < 8; ++t)
        callers.emplace_back([&, t] {
            // Odd threads use the first store and even ones the second, four on each, so the limit
            // has to hold in the database and not within one store.
            PostgresStore& store = t % 2 ? first : second;
            for (int i = 0; i < 10; ++i)
                if (store.takeFromWindow("failed_auth:10.0.0.1", 600, limit, 660)) ++taken;
        });
    for (auto& caller : callers) caller.join();
    EXPECT_EQ(taken.load(), limit);
    EXPECT_EQ(first.windowCount("failed_auth:10.0.0.1", 600), limit);
    EXPECT_EQ(second.windowCount("failed_auth:10.0.0.1", 660), 0) << "the next window starts empty";
    // Written through one store and read through the other: a count kept in a store's own memory
    // would give 0.
    second.addToWindow("failed_auth:10.0.0.2", 600, 660);
    EXPECT_EQ(first.windowCount("failed_auth:10.0.0.2", 600), 1);
}

TEST(PostgresStore, aDatabaseRestartFailsTheCallsInFlightAndTheStoreRecoversByItself) {
    UPDRAFT_NEED_POSTGRES(pg);
    PostgresStore store({.url = pg->newDatabase(), .connections = 4});
    int64_t id = store.createAccount("Ann", sha256("t"), 1).id;
    ASSERT_TRUE(store.accountForToken(sha256("t")));
    pg->restart();
    // The pooled connections died with the old server: each call that meets one fails, and the
    // pool replaces it. None of them answers wrongly.
    int failed = 0;
    // Eight calls are twice the pool's size, so even if four fail, the others must have been
    // answered.
    for (int i = 0; i < 8; ++i) {
        try {
            auto account = store.accountForToken(sha256("t"));
            // Only a PostgresError is tolerated. An empty result would claim that the token is
            // unknown, which is a wrong answer and not a failed call.
            ASSERT_TRUE(account);
            EXPECT_EQ(account->id, id);
        } catch (const PostgresError&) {
            ++failed;
        }
    }
    EXPECT_LE(failed, 4) << "at most one failure per pooled connection";
    EXPECT_EQ(store.accountForToken(sha256("t"))->id, id);
    EXPECT_TRUE(store.canWrite());
}

} // namespace
} // namespace updraft::server
