// The SQLite server commits writes in batches; a SIGKILL in the middle of one must not lose a
// write that was answered.
#include "ServerProcess.h"

#include "server/CommandLine.h"
#include "server/api/Crypto.h"
#include "server/store/SqliteDatabase.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace updraft::server::test {
namespace {

// Eight clients sign up and post scores until the process is killed, each noting a write only
// after its answer has arrived. A second server then opens the same file, and every noted write
// must be there.
TEST(GroupCommit, aSigkillUnderLoadLosesNoAnsweredWrite) {
    updraft::test::TempDir folder;
    std::string database = (folder / "server.sqlite").string();
    // A wait that holds each batch open makes the kill land inside one.
    std::vector<std::string> flags = {"--database",      database,          "--port", "0",
                                      "--no-access-log", "--batch-wait-us", "3000",   "--signup-limit",
                                      "1000000",         "--score-limit",   "1000000"};
    // Guards both vectors below while the eight client threads append to them.
    std::mutex lock;
    std::vector<std::string> answeredTokens;
    std::vector<std::pair<std::string, int>> answeredScores; // token, last value answered
    {
        ServerProcess server(flags);
        std::atomic<bool> running{true};
        std::vector<std::thread> clients;
        for (int t = 0; t < 8; ++t)
            clients.emplace_back([&] {
                try {
                    while (running) {
                        std::string token =
                            call(server.port, "/api/v1/anonymous", {{"time", timeNow()}}).body["data"]["token"];
                        {
                            // Taken only after the call has returned, so the slow request runs
                            // without the lock and an unanswered sign-up is never recorded.
                            std::lock_guard guard(lock);
                            answeredTokens.push_back(token);
                        }
                        for (int value = 1; value <= 3 && running; ++value) {
                            std::map<std::string, std::string> fields{
                                {"mode", "single"}, {"value", std::to_string(value)}, {"time", timeNow()}};
                            // The right side is evaluated first, so the signature covers mode,
                            // value and time but not the hash field itself.
                            fields["hash"] = signatureOf(fields, localSigningKey);
                            // A refused score ends this token's round, and the outer loop goes on
                            // with a new sign-up.
                            if (call(server.port, "/api/v1/user/score", fields, token).body["result"] != "success")
                                break;
                            std::lock_guard guard(lock);
                            answeredScores.emplace_back(token, value);
                        }
                    }
                } catch (const std::exception&) {
                    // The server is gone: what was answered before is what counts.
                }
            });
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        // The kill comes before running is cleared, so that clients are still sending when the
        // process dies. The other way round, the load could drain first and no batch would be
        // open.
        server.killHard();
        running = false;
        // After the joins nothing writes to the vectors, so the checks below read them without the
        // lock.
        for (auto& client : clients) client.join();
    }
    // With hardly any answered sign-ups the checks below would pass without proving anything.
    ASSERT_GT(answeredTokens.size(), 20u) << "the load ran";
    ServerProcess restarted({"--database", database, "--port", "0", "--no-access-log"});
    for (const auto& token : answeredTokens)
        ASSERT_EQ(call(restarted.port, "/api/v1/user/profile", {}, token).status, 200)
            << "an answered sign-up was lost";
    SqliteConnection file(folder / "server.sqlite", true);
    for (const auto& [token, value] : answeredScores) {
        // Tokens are looked up by their SHA-256. The comparison is >= because a write may have
        // been committed without its answer getting out: with 1 answered and 2 stored, the maximum
        // is 2. An aggregate gives a row even when nothing matches, so it is the value that proves
        // the score is there, not step().
        auto row = file.query("SELECT max(s.value) FROM scores s JOIN tokens t ON t.account_id = s.account_id "
                              "WHERE t.hash = ?1");
        row->bindBlob(1, sha256(token));
        ASSERT_TRUE(row->step());
        ASSERT_GE(row->integer(0), value) << "an answered score was lost";
    }
}

} // namespace
} // namespace updraft::server::test
