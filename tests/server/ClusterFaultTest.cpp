// The cluster's faults under load, against the real processes: two updraft-server processes on
// one PostgreSQL behind HAProxy with the repository's configuration, players signing up,
// submitting scores and reading their profile through it while a server is killed or the
// database restarts.
#include "ServerProcess.h"
#include "TestPostgres.h"

#include "server/CommandLine.h"
#include "server/api/Crypto.h"
#include "server/store/PostgresConnection.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace updraft::server::test {
namespace {

using Clock = std::chrono::steady_clock;

int freePort() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    close(s);
    return port;
}

bool haproxyInstalled() { return std::system("command -v haproxy >/dev/null 2>&1") == 0; }

// HAProxy in the foreground with server/deploy/haproxy.cfg and one server line per port, as
// scripts/cluster runs it.
class HAProxyProcess {
public:
    // `serverOptions` goes at the end of each server line (a source address, for example).
    HAProxyProcess(const std::filesystem::path& folder, const std::vector<int>& serverPorts,
                   const std::string& serverOptions = {})
        : port(freePort()) {
        std::filesystem::path config = folder / "haproxy.cfg";
        std::filesystem::copy_file(UPDRAFT_HAPROXY_CONFIG, config);
        std::ofstream out(config, std::ios::app);
        for (size_t i = 0; i < serverPorts.size(); ++i)
            out << "    server updraft-" << i + 1 << " 127.0.0.1:" << serverPorts[i] << " " << serverOptions << "\n";
        out.close();
        std::vector<std::string> environment = {"UPDRAFT_CLUSTER_HOST=127.0.0.1",
                                                "UPDRAFT_CLUSTER_PORT=" + std::to_string(port)};
        for (char** e = environ; *e; ++e) environment.emplace_back(*e);
        std::vector<char*> envp;
        for (auto& e : environment) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string program = "haproxy", foreground = "-db", file = "-f", path = config.string();
        std::vector<char*> argv = {program.data(), foreground.data(), file.data(), path.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        std::string log = (folder / "haproxy.log").string();
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        int spawned = posix_spawnp(&pid, "haproxy", &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) throw std::runtime_error("cannot start haproxy");
        for (int i = 0; i < 100; ++i) {
            httplib::Client client("127.0.0.1", port);
            auto answer = client.Get("/readyz");
            if (answer && answer->status == 200) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        throw std::runtime_error("HAProxy does not answer; see " + log);
    }
    ~HAProxyProcess() {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    HAProxyProcess(const HAProxyProcess&) = delete;
    HAProxyProcess& operator=(const HAProxyProcess&) = delete;

    int port;

private:
    pid_t pid = -1;
};

// Behind the repository's HAProxy, the client's address is the one HAProxy appended: whatever a
// client writes in X-Forwarded-For names nobody, for the sign-up limit and the failed-token limit
// alike. HAProxy reaches the server from 127.0.0.2, the client comes from 127.0.0.1.
TEST(BehindHAProxy, theClientsOwnForwardedForLinesNameNobody) {
    if (!haproxyInstalled()) GTEST_SKIP() << "skipped: HAProxy is not installed (scripts/setup installs it)";
    updraft::test::TempDir folder;
    ServerProcess server({"--database", (folder / "server.sqlite").string(), "--port", "0", "--no-access-log",
                          "--trusted-proxy", "127.0.0.2", "--signup-limit", "3", "--failed-auth-limit", "5"});
    HAProxyProcess haproxy(folder.path(), {server.port}, "source 127.0.0.2");
    httplib::Client client("127.0.0.1", haproxy.port);
    int signedUp = 0;
    for (int i = 0; i < 8; ++i) {
        auto answer = client.Post("/api/v1/anonymous", {{"X-Forwarded-For", "198.51.100." + std::to_string(i)}}, "",
                                  "application/x-www-form-urlencoded");
        ASSERT_TRUE(answer);
        signedUp += answer->status == 200;
    }
    EXPECT_EQ(signedUp, 3) << "one client, however many addresses it claims";
    int refused = 0;
    for (int i = 0; i < 12; ++i) {
        auto answer = client.Post("/api/v1/user/profile",
                                  {{"X-Forwarded-For", "198.51.100." + std::to_string(100 + i)},
                                   {"Authorization", "Bearer " + std::string(64, 'a')}},
                                  "", "application/x-www-form-urlencoded");
        ASSERT_TRUE(answer);
        refused += answer->status == 429;
    }
    EXPECT_EQ(refused, 7) << "the bad tokens past the limit of 5 are refused";
}

// Players on `threads` kept-alive connections through HAProxy: each signs up, submits three
// scores and reads its profile, over and over. Every request is recorded with when it ended,
// how long it took and what came back; every answered write is kept for checking afterwards.
class PlayerLoad {
public:
    enum class Outcome { Answered, FailedCleanly, Wrong };
    struct Request {
        Clock::time_point end;
        double seconds;
        Outcome outcome;
        std::string what;
    };

    PlayerLoad(int port, int threads) {
        for (int t = 0; t < threads; ++t) workers.emplace_back([this, port] { play(port); });
    }
    ~PlayerLoad() { stop(); }

    void stop() {
        running = false;
        for (auto& worker : workers)
            if (worker.joinable()) worker.join();
    }

    std::vector<Request> requests;
    std::vector<std::string> signedUp;               // tokens whose sign-up was answered
    std::vector<std::pair<std::string, int>> scored; // token, a score value answered as stored

private:
    // A clean failure is an error status with the error's JSON (from a server), HAProxy's own
    // 502/503 page, or a connection closed without an answer (what HAProxy does with a request
    // whose server died under it); how long each took is checked apart. A refusal (4xx) of
    // these valid requests, or a 200 that is not a success, is a wrong answer.
    static Outcome judge(const httplib::Result& answer, nlohmann::json& body) {
        if (!answer) return Outcome::FailedCleanly;
        body = nlohmann::json::parse(answer->body, nullptr, false);
        if (answer->status == 200)
            return body.is_object() && body.value("result", "") == "success" ? Outcome::Answered : Outcome::Wrong;
        if (answer->status == 502 || answer->status == 503) return Outcome::FailedCleanly;
        if (answer->status == 500 && body.is_object() && body.value("result", "") == "fail")
            return Outcome::FailedCleanly;
        return Outcome::Wrong;
    }

    Outcome post(httplib::Client& client, const std::string& what, const std::string& path,
                 const std::map<std::string, std::string>& fields, const std::string& token, nlohmann::json& body) {
        httplib::Headers headers;
        if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
        std::string form;
        for (const auto& [k, v] : fields) form += (form.empty() ? "" : "&") + k + "=" + v;
        auto begin = Clock::now();
        auto answer = client.Post(path, headers, form, "application/x-www-form-urlencoded");
        Outcome outcome = judge(answer, body);
        auto end = Clock::now();
        std::lock_guard guard(lock);
        requests.push_back(
            {end, std::chrono::duration<double>(end - begin).count(), outcome,
             what + (answer ? " answered " + std::to_string(answer->status) + " " + answer->body.substr(0, 120)
                            : " got no answer: " + httplib::to_string(answer.error()))});
        return outcome;
    }

    void play(int port) {
        httplib::Client client("127.0.0.1", port);
        client.set_keep_alive(true);
        client.set_connection_timeout(2, 0);
        client.set_read_timeout(10, 0);
        while (running) {
            nlohmann::json body;
            if (post(client, "sign-up", "/api/v1/anonymous", {{"time", timeNow()}}, {}, body) != Outcome::Answered)
                continue;
            std::string token = body["data"]["token"];
            std::string id = body["data"]["user"]["id"];
            {
                std::lock_guard guard(lock);
                signedUp.push_back(token);
            }
            for (int value = 1; value <= 3 && running; ++value) {
                std::map<std::string, std::string> fields{
                    {"mode", "single"}, {"value", std::to_string(value)}, {"time", timeNow()}};
                fields["hash"] = signatureOf(fields, localSigningKey);
                if (post(client, "score", "/api/v1/user/score", fields, token, body) != Outcome::Answered) continue;
                std::lock_guard guard(lock);
                scored.emplace_back(token, value);
            }
            if (post(client, "profile", "/api/v1/user/profile", {}, token, body) == Outcome::Answered &&
                body["data"]["id"] != id) {
                std::lock_guard guard(lock);
                requests.push_back({Clock::now(), 0, Outcome::Wrong, "profile of another account"});
            }
        }
    }

    std::atomic<bool> running{true};
    std::mutex lock;
    std::vector<std::thread> workers;
};

class ClusterUnderLoad : public ::testing::Test {
protected:
    void SetUp() override {
        UPDRAFT_NEED_POSTGRES(pg);
        if (!haproxyInstalled()) GTEST_SKIP() << "skipped: HAProxy is not installed (scripts/setup installs it)";
        postgres = pg;
        url = pg->newDatabase();
        std::vector<std::string> flags = {"--store",
                                          "postgres",
                                          "--database-url",
                                          url,
                                          "--port",
                                          "0",
                                          "--no-access-log",
                                          "--trusted-proxy",
                                          "127.0.0.1",
                                          "--signup-limit",
                                          "1000000",
                                          "--score-limit",
                                          "1000000",
                                          "--database-connections",
                                          "4"};
        for (int i = 0; i < 2; ++i) servers.push_back(std::make_unique<ServerProcess>(flags));
        haproxy = std::make_unique<HAProxyProcess>(folder.path(), std::vector<int>{servers[0]->port, servers[1]->port});
    }

    // Every answered write is in the database.
    void expectNoAnsweredWriteLost(const PlayerLoad& load) {
        PostgresConnection database(url);
        for (const auto& token : load.signedUp)
            ASSERT_EQ(
                database.run("SELECT count(*) FROM tokens WHERE hash = $1", {PostgresValue::binary(sha256(token))})
                    .integer(0, 0),
                1)
                << "an answered sign-up was lost";
        for (const auto& [token, value] : load.scored)
            ASSERT_GE(database
                          .run("SELECT coalesce(max(s.value), 0) FROM scores s JOIN tokens t ON t.account_id = "
                               "s.account_id WHERE t.hash = $1",
                               {PostgresValue::binary(sha256(token))})
                          .integer(0, 0),
                      value)
                << "an answered score was lost";
    }

    // No wrong answer, and nothing waits past the pool's 5 s wait for a connection.
    static void expectOnlyCleanFailures(const PlayerLoad& load) {
        for (const auto& request : load.requests) {
            EXPECT_NE(request.outcome, PlayerLoad::Outcome::Wrong) << request.what;
            EXPECT_LT(request.seconds, 6.0) << request.what;
        }
    }

    static int failuresAfter(const PlayerLoad& load, Clock::time_point from) {
        int failures = 0;
        for (const auto& request : load.requests)
            if (request.end > from && request.outcome != PlayerLoad::Outcome::Answered) ++failures;
        return failures;
    }

    static int answeredAfter(const PlayerLoad& load, Clock::time_point from) {
        int answered = 0;
        for (const auto& request : load.requests)
            if (request.end > from && request.outcome == PlayerLoad::Outcome::Answered) ++answered;
        return answered;
    }

    updraft::test::TempDir folder;
    TestPostgres* postgres = nullptr;
    std::string url;
    std::vector<std::unique_ptr<ServerProcess>> servers;
    std::unique_ptr<HAProxyProcess> haproxy;
};

TEST_F(ClusterUnderLoad, aKilledServerLosesNoAnsweredWriteAndIsRoutedAroundWithinASecond) {
    PlayerLoad load(haproxy->port, 8);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    servers[0]->killHard();
    auto killedAt = Clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(2000));
    load.stop();

    // What the dead server had in flight may fail (HAProxy never sends a request twice); a
    // second later every request is answered by the other.
    for (const auto& request : load.requests) {
        if (request.end <= killedAt + std::chrono::seconds(1)) continue;
        ASSERT_EQ(request.outcome, PlayerLoad::Outcome::Answered) << "a second after the kill: " << request.what;
    }
    EXPECT_GT(answeredAfter(load, killedAt + std::chrono::seconds(1)), 50) << "the load went on";
    expectOnlyCleanFailures(load);
    ASSERT_GT(load.scored.size(), 100u) << "the load ran";
    expectNoAnsweredWriteLost(load);
}

TEST_F(ClusterUnderLoad, aDatabaseRestartFailsRequestsCleanlyAndTheClusterRecoversByItself) {
    PlayerLoad load(haproxy->port, 8);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    auto restartAt = Clock::now();
    postgres->restart(); // an immediate stop (as a crash), then a start on the same data
    auto backAt = Clock::now();
    // HAProxy takes the servers back once their readiness checks pass again (two at 250 ms).
    std::this_thread::sleep_for(std::chrono::milliseconds(3000));
    load.stop();

    expectOnlyCleanFailures(load);
    EXPECT_GT(failuresAfter(load, restartAt), 0) << "the restart met requests in flight";
    // Recovered by itself: the last second is all answered.
    auto lastSecond = backAt + std::chrono::seconds(2);
    EXPECT_EQ(failuresAfter(load, lastSecond), 0);
    EXPECT_GT(answeredAfter(load, lastSecond), 50) << "the load went on after the restart";
    expectNoAnsweredWriteLost(load);
}

} // namespace
} // namespace updraft::server::test
