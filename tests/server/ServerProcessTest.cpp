/*
 * Starts the real server binary as a child process and checks it over HTTP, along with the
 * command-line parser and, in one test, an in-process server whose threads are kept few. A typical
 * test makes a temporary folder, starts a process with port 0, reads the port it got, takes a
 * token from the anonymous call and sends forms with it. Forms that change a player's data carry a
 * hash, made once the other fields, the time among them, are in place. Folders are declared before
 * processes, so a process is destroyed before the files it uses.
 */
#include "ServerProcess.h"

#include "platform/core/Settings.h"
#include "server/CommandLine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace updraft::server::test {
namespace {

// SIGKILL leaves the first process no chance to flush or close, so whatever the second one reports
// can come only from the database files.
TEST(ServerProcess, anAnsweredScoreSurvivesSigkill) {
    updraft::test::TempDir folder;
    std::string database = (folder / "server.sqlite").string();
    // Declared outside the block because the token issued by the first process has to work on the
    // second.
    std::string token;
    {
        ServerProcess server({"--database", database, "--port", "0"});
        token = call(server.port, "/api/v1/anonymous", {{"time", timeNow()}}).body["data"]["token"];
        std::map<std::string, std::string> fields{{"mode", "single"}, {"value", "424"}, {"time", timeNow()}};
        // The right side is evaluated first, so the map holds mode, value and time but no hash
        // entry when it is signed.
        fields["hash"] = signatureOf(fields, localSigningKey);
        ASSERT_EQ(call(server.port, "/api/v1/user/score", fields, token).body["result"], "success");
        // Killed explicitly, so that the end is abrupt whatever the destructor would do.
        server.killHard();
    }
    ServerProcess restarted({"--database", database, "--port", "0"});
    Answer board = call(restarted.port, "/api/v1/score/getTopByMode",
                        {{"mode", "single"}, {"type", "total"}, {"location", "world"}, {"limit", "25"}}, token);
    // Fatal on failure, because the checks after it index the first row.
    ASSERT_EQ(board.body["data"]["users"].size(), 1u);
    EXPECT_EQ(board.body["data"]["users"][0]["score"], "424");
    EXPECT_EQ(board.body["data"]["users"][0]["isCurrentUser"], true) << "the token survived too";
    // This is a wait status: 0 means a normal exit with code 0, while death by a signal would give
    // another value.
    EXPECT_EQ(restarted.stopGently(), 0) << "SIGTERM ends the server cleanly";
}

// Four separate runs work on one database file before a server opens it, so the values it reports
// have passed from one process to another through the store.
TEST(ServerProcess, adminCommandsSetTheConfiguration) {
    updraft::test::TempDir folder;
    std::string database = (folder / "server.sqlite").string();
    std::string file = (folder / "config.json").string();
    FILE* out = std::fopen(file.c_str(), "w");
    std::fputs(R"({"show_ads_skippable": "7"})", out);
    // Closing flushes the buffered text; the command that reads the file runs in another process.
    std::fclose(out);
    // The command goes through a shell, which splits it at spaces. An argument with a space must
    // therefore bring its own quotes, as 'bad key=1' does below. Callers compare the result with
    // zero and nothing else.
    auto run = [&](std::vector<std::string> args) {
        std::string command = serverBinary() + " --database " + database;
        for (const auto& a : args) command += " " + a;
        return std::system((command + " >/dev/null 2>&1").c_str());
    };
    EXPECT_EQ(run({"--set-config", "show_ads=9"}), 0);
    EXPECT_EQ(run({"--config-file", file}), 0);
    EXPECT_NE(run({"--set-config", "'bad key=1'"}), 0);
    EXPECT_NE(run({"--no-such-flag"}), 0);
    ServerProcess server({"--database", database, "--port", "0"});
    std::map<std::string, std::string> values;
    Answer answer = call(server.port, "/api/v1/user/config", {{"time", timeNow()}});
    ASSERT_EQ(answer.body["result"], "success") << answer.body.dump();
    // The answer is a list of key and value pairs. Once they are in a map, a missing key reads as
    // an empty string and fails its comparison instead of throwing.
    for (const auto& entry : answer.body["data"]) values[entry["key"]] = entry["value"];
    EXPECT_EQ(values["show_ads"], "9");
    EXPECT_EQ(values["show_ads_skippable"], "7");
    // No command above touched this key, so its value is the server's own default, still there
    // beside the two that were set.
    EXPECT_EQ(values["show_ads_time_seconds"], "120");
}

// Needs no process: usage() and parseCommandLine() are called directly. A rejected line gives an
// empty result, and so line is asserted before it is dereferenced.
TEST(ServerProcess, helpDocumentsEveryFlag) {
    std::string text = usage();
    for (const char* flag : {"--database", "--host", "--port", "--cert", "--key", "--signing-key-file", "--threads",
                             "--durability", "--set-config", "--remove-config", "--config-file", "--report",
                             "--report-svg", "--promo-dir", "--web-root", "--help"})
        EXPECT_NE(text.find(flag), std::string::npos) << flag;
    std::string error;
    EXPECT_FALSE(parseCommandLine({"--cert", "a.pem"}, error)) << "a certificate without its key";
    // 70000 is above 65535, the highest TCP port.
    EXPECT_FALSE(parseCommandLine({"--port", "70000"}, error));
    auto line = parseCommandLine({"--database", "x.sqlite", "--port", "0", "--threads", "32"}, error);
    ASSERT_TRUE(line) << error;
    EXPECT_EQ(line->store.file, "x.sqlite");
    EXPECT_EQ(line->http.threads, 32u);
    EXPECT_TRUE(line->promoDir.empty());
    EXPECT_EQ(parseCommandLine({"--promo-dir", "assets/promo"}, error)->promoDir, "assets/promo");
    // A flag that takes a value is refused when it comes last with nothing after it.
    EXPECT_FALSE(parseCommandLine({"--promo-dir"}, error));
    EXPECT_TRUE(line->webRoot.empty());
    EXPECT_EQ(parseCommandLine({"--web-root", "build/web"}, error)->webRoot, "build/web");
    EXPECT_FALSE(parseCommandLine({"--web-root"}, error));
    EXPECT_EQ(parseCommandLine({"--write-threads", "8"}, error)->http.writeThreads, 8u);
    EXPECT_FALSE(parseCommandLine({"--write-threads", "0"}, error));
    EXPECT_NE(text.find("--write-threads"), std::string::npos);
}

// The limits on what players store, set on the real binary's command line.
TEST(ServerProcess, theStorageLimitsComeFromTheirFlags) {
    updraft::test::TempDir folder;
    // With each limit at 1, the second request or event of a kind is already the one too many.
    ServerProcess server({"--database", (folder / "server.sqlite").string(), "--port", "0", "--progress-limit", "1",
                          "--analytics-event-cap", "1", "--analytics-address-limit", "1", "--analytics-retention-days",
                          "1"});
    std::string token = call(server.port, "/api/v1/anonymous", {{"time", timeNow()}}).body["data"]["token"];
    // The fields are taken by value, so each call stamps and signs its own copy and the caller's
    // map stays as it was.
    auto send = [&](const std::string& path, std::map<std::string, std::string> fields) {
        fields["time"] = timeNow();
        fields["hash"] = signatureOf(fields, localSigningKey);
        return call(server.port, path, fields, token).status;
    };
    EXPECT_EQ(send("/api/v1/user/progress", {{"progress", "{}"}}), 200);
    EXPECT_EQ(send("/api/v1/user/progress", {{"progress", "{\"gems\":1}"}}), 429);
    const std::string gameOver = R"({"time":"t","service":"engine","event":"gameOver"})";
    // Events are separated by newlines, so this single batch carries two.
    EXPECT_EQ(send("/api/v1/user/analytics",
                   {{"device", "0123456789abcdef"}, {"batch", "1"}, {"events", gameOver + "\n" + gameOver}}),
              507)
        << "two events past a cap of one";
    // One event fits under the cap, yet the answer is 429: the batch refused with 507 has already
    // used up this address's allowance.
    EXPECT_EQ(send("/api/v1/user/analytics", {{"device", "0123456789abcdef"}, {"batch", "1"}, {"events", gameOver}}),
              429)
        << "one batch a minute from this address";
    std::string error;
    for (const char* flag :
         {"--progress-limit", "--analytics-event-cap", "--analytics-address-limit", "--analytics-retention-days"}) {
        EXPECT_NE(usage().find(flag), std::string::npos) << flag;
        EXPECT_FALSE(parseCommandLine({flag, "many"}, error)) << flag;
    }
    // Zero is a valid value for these two flags, unlike for --write-threads.
    auto line = parseCommandLine({"--analytics-event-cap", "0", "--analytics-retention-days", "0"}, error);
    ASSERT_TRUE(line) << error;
    EXPECT_EQ(line->analyticsEventCap, 0) << "no cap";
    EXPECT_EQ(line->analyticsRetentionDays, 0) << "kept for ever";
}

TEST(ServerProcess, theDefaultSigningKeyIsTheGamesDefault) {
    // The play command starts a server with no key given: the game must sign with the same one.
    Settings::instance().reset();
    // Reset first, so that a value set earlier in the same test process is not the one compared.
    EXPECT_EQ(Settings::instance().get("enc_str"), localSigningKey);
    EXPECT_EQ(std::string(localSigningKey).size(), 23u);
}

// The web build has no key compiled in: its page asks the server that serves it, so that a
// deployment's own key signs the game's requests. A server without a web build tells no one.
TEST(ServerProcess, theServedWebBuildLearnsTheDeploymentsSigningKey) {
    updraft::test::TempDir folder;
    std::filesystem::create_directories(folder / "web");
    std::ofstream(folder / "web" / "updraft.html") << "the page";
    // The file ends in a newline and the expected key does not, so the server has to drop it. The
    // temporary stream closes at the end of the statement, before a server starts.
    std::ofstream(folder / "key.txt") << "a-deployment-key-7719\n";
    std::string database = (folder / "server.sqlite").string();
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string key;
    };
    // A web root with a key file gives that key, a web root alone gives the default key, and a key
    // file alone gives 404.
    const Case cases[] = {
        {{"--web-root", (folder / "web").string(), "--signing-key-file", (folder / "key.txt").string()},
         200,
         "a-deployment-key-7719"},
        {{"--web-root", (folder / "web").string()}, 200, localSigningKey},
        {{"--signing-key-file", (folder / "key.txt").string()}, 404, ""},
    };
    // The three servers share one database but never overlap: each is destroyed at the end of its
    // round.
    for (const Case& c : cases) {
        std::vector<std::string> arguments{"--database", database, "--port", "0"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        ServerProcess server(arguments);
        httplib::Client client("127.0.0.1", server.port);
        auto answer = client.Get("/api/v1/web/config");
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, c.status) << answer->body;
        if (c.status != 200) continue;
        auto body = nlohmann::json::parse(answer->body);
        EXPECT_EQ(body["data"]["enc_str"], c.key);
        // What the page learnt signs a score the server takes.
        std::string token = call(server.port, "/api/v1/anonymous", {{"time", timeNow()}}).body["data"]["token"];
        std::map<std::string, std::string> fields{{"mode", "single"}, {"value", "12"}, {"time", timeNow()}};
        // Signed with the key from the answer, not with a constant. In the first case this
        // succeeds only if the server checks scores against the key it hands out.
        fields["hash"] = signatureOf(fields, body["data"]["enc_str"].get<std::string>());
        EXPECT_EQ(call(server.port, "/api/v1/user/score", fields, token).body["result"], "success");
    }
}

// Opens a connection, sends one keep-alive request and reads its answer, leaving the
// connection open and idle.
int idleKeepAliveConnection(int port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) throw std::runtime_error("connect");
    // Content-Length is 6, the length of "time=1". A larger number would leave the server waiting
    // for the rest of the body.
    std::string request = "POST /api/v1/user/config HTTP/1.1\r\nHost: x\r\nConnection: keep-alive\r\n"
                          "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 6\r\n\r\ntime=1";
    if (write(fd, request.data(), request.size()) != static_cast<ssize_t>(request.size()))
        throw std::runtime_error("write");
    char buffer[4096];
    if (read(fd, buffer, sizeof buffer) <= 0) throw std::runtime_error("no answer on the keep-alive connection");
    // The caller owns the descriptor and has to close it.
    return fd;
}

// Twelve idle connections face four threads. If each connection held a thread while idle, the
// fresh request would wait for the 5 second idle timeout; the limit of 1 second tells the two
// apart.
TEST(ServerLoad, aFreshRequestIsServedWhileMoreIdleConnectionsThanThreadsAreOpen) {
    HttpServer::Options http;
    http.threads = 4;
    http.idleTimeoutSeconds = 5;
    ServerFixture server(http);
    std::vector<int> idle;
    // Each call returns once its own request is answered, so the fifth one already needs a thread
    // that no idle connection is holding.
    for (int i = 0; i < 12; ++i) idle.push_back(idleKeepAliveConnection(server.port()));

    auto started = std::chrono::steady_clock::now();
    Answer answer = server.post("/api/v1/user/config", {{"time", "1"}});
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_EQ(answer.body["result"], "success");
    EXPECT_LT(seconds, 1.0);
    // Closed after the measurement, since the connections must stay open while the fresh request
    // is served.
    for (int fd : idle) close(fd);
}

} // namespace
} // namespace updraft::server::test
