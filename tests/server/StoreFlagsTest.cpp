/*
 * Checks how the server's command line turns into settings: arguments go into parseCommandLine,
 * which gives back either the parsed options or nothing, with the reason in an error string the
 * caller owns. One test feeds it refused combinations and compares the exact messages; the other
 * two read accepted values back from the result and look their flags up in the usage text. No
 * store is opened here, so a database URL needs only to be text.
 */
#include "server/CommandLine.h"

#include <gtest/gtest.h>

namespace updraft::server {
namespace {

TEST(StoreFlags, badCombinationsAndValuesAreRefusedWithTheirReason) {
    struct Case {
        std::vector<std::string> arguments;
        std::string error;
        const char* why;
    };
    const Case cases[] = {
        {{"--store", "mysql"}, "--store is sqlite or postgres", "only the two stores exist"},
        {{"--database-url", "host=/run/pg"},
         "--database-url needs --store postgres",
         "a URL without its store would be ignored silently"},
        {{"--store", "postgres", "--database-url", "host=/run/pg", "--backup", "b.sqlite"},
         "--backup copies the SQLite store; back PostgreSQL up with pg_dump",
         "no backup that does nothing"},
        {{"--batch-size", "0"}, "--batch-size needs a number from 1 to 100000", "a batch holds a write at least"},
        {{"--batch-wait-us", "-5"}, "--batch-wait-us needs a number up to 1000000", "digits only"},
        {{"--database-connections", "0"},
         "--database-connections needs a number from 1 to 1000",
         "a pool needs a connection"},
    };
    for (const Case& c : cases) {
        // A fresh string for each row, so a message left by the row before cannot make this one
        // pass.
        std::string error;
        EXPECT_FALSE(parseCommandLine(c.arguments, error)) << c.why;
        EXPECT_EQ(error, c.error) << c.why;
    }
}

TEST(StoreFlags, theirValuesReachTheStoresOptions) {
    std::string error;
    auto sqlite = parseCommandLine({"--batch-size", "64", "--batch-wait-us", "500"}, error);
    // ASSERT rather than EXPECT, since the next lines dereference the result and would have
    // nothing to read after a refusal.
    ASSERT_TRUE(sqlite) << error;
    EXPECT_EQ(sqlite->storeKind, StoreKind::Sqlite);
    EXPECT_EQ(sqlite->store.batchSize, 64u);
    EXPECT_EQ(sqlite->store.batchWait, std::chrono::microseconds(500));
    auto postgres = parseCommandLine(
        {"--store", "postgres", "--database-url", "host=/run/pg dbname=updraft", "--database-connections", "8"}, error);
    ASSERT_TRUE(postgres) << error;
    EXPECT_EQ(postgres->storeKind, StoreKind::Postgres);
    EXPECT_EQ(postgres->postgres.url, "host=/run/pg dbname=updraft");
    EXPECT_EQ(postgres->postgres.connections, 8);
    // A flag that parses but is missing from the help fails here, so renaming one means changing
    // the parser, usage() and this list together.
    std::string text = usage();
    for (const char* flag : {"--store", "--database-url", "--database-connections", "--batch-size", "--batch-wait-us"})
        EXPECT_NE(text.find(flag), std::string::npos) << flag;
}

TEST(SignInFlags, theirValuesReachTheLimitsAndABadLifetimeIsRefused) {
    std::string error;
    auto line = parseCommandLine(
        {"--signin-identity-limit", "4", "--signin-address-limit", "40", "--token-lifetime-days", "30"}, error);
    ASSERT_TRUE(line) << error;
    EXPECT_EQ(line->signinIdentityLimit, 4);
    EXPECT_EQ(line->signinAddressLimit, 40);
    EXPECT_EQ(line->tokenLifetimeDays, 30);
    // Zero sits just under the lowest accepted value, so this pins the lower bound.
    EXPECT_FALSE(parseCommandLine({"--token-lifetime-days", "0"}, error));
    EXPECT_EQ(error, "--token-lifetime-days needs a number of days from 1 to 36500") << "no token that dies at once";
    std::string text = usage();
    for (const char* flag : {"--signin-identity-limit", "--signin-address-limit", "--token-lifetime-days"})
        EXPECT_NE(text.find(flag), std::string::npos) << flag;
}

} // namespace
} // namespace updraft::server
