#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace updraft::server::test {

// A PostgreSQL server of the tests' own: a new cluster in a temporary folder, reachable only
// through a socket in that folder, run as "nobody" when the tests run as root. One per test
// program, started on first use and stopped when the program ends.
class TestPostgres {
public:
    // The running server; nullptr with `why` set when PostgreSQL is not installed here.
    // Throws when it is installed but will not start.
    static TestPostgres* shared(std::string& why);

    ~TestPostgres();
    TestPostgres(const TestPostgres&) = delete;
    TestPostgres& operator=(const TestPostgres&) = delete;

    // The URL of a new, empty database.
    std::string newDatabase();
    std::string urlOf(const std::string& database) const;
    // A hard stop (as a crash would) and a start on the same data, for fault tests.
    void restart();

private:
    TestPostgres(std::filesystem::path binaries, std::filesystem::path folder);
    void start();
    int runAsOwner(const std::vector<std::string>& command, const std::filesystem::path& log);

    std::filesystem::path binaries;
    std::filesystem::path folder;
    int databases = 0;
};

// The skip message for tests that need PostgreSQL; call as `UPDRAFT_NEED_POSTGRES(pg);`.
#define UPDRAFT_NEED_POSTGRES(pg)                                                                                      \
    std::string pg##Missing;                                                                                           \
    auto* pg = ::updraft::server::test::TestPostgres::shared(pg##Missing);                                             \
    if (!pg) GTEST_SKIP() << "skipped: " << pg##Missing

} // namespace updraft::server::test
