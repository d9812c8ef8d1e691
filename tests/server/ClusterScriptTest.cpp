// scripts/cluster as a person runs it: up, play through HAProxy, lose a server, down.
#include "ServerProcess.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <netinet/in.h>
#include <random>
#include <signal.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace updraft::server::test {
namespace {

// exitCode stays -1 unless the shell exited by itself, so a run that never started or died from a
// signal cannot pass for a success.
struct ScriptRun {
    int exitCode = -1;
    std::string output;
};

// Both strings reach the shell unquoted: environment is a row of NAME=value pairs in front of the
// script, so no value may hold a blank.
ScriptRun runCluster(const std::string& environment, const std::string& arguments) {
    std::string command = environment + " " UPDRAFT_CLUSTER_SCRIPT " " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ScriptRun run;
    char buffer[512];
    while (pipe && fgets(buffer, sizeof buffer, pipe)) run.output += buffer;
    // The read loop ends only when every process holding the pipe's write end has closed it, so
    // anything the script leaves running must not keep its output open. pclose then waits for the
    // shell and returns its wait status.
    int status = pipe ? pclose(pipe) : -1;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Binds without listening and closes again, so the answer holds only for that moment; another
// process may still take the port before the script does. A socket that cannot be opened counts as
// a port in use.
bool portFree(int port) {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool free = bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(s);
    return free;
}

// A first port with the next `count` free as well.
int freePorts(int count) {
    // Seeding with the process id gives test processes running side by side different candidates.
    std::mt19937 random(static_cast<unsigned>(getpid()));
    for (int attempt = 0; attempt < 100; ++attempt) {
        int first = 20000 + static_cast<int>(random() % 20000);
        bool all = true;
        // The bound is inclusive: a count of 2 checks three ports, such as 20000, 20001 and 20002.
        for (int i = 0; i <= count && all; ++i) all = portFree(first + i);
        if (all) return first;
    }
    return 0;
}

// Looks on the PATH first and then in PostgreSQL's versioned folders, where pg_ctl may sit without
// being on the PATH.
bool installed(const char* program) {
    return std::system((std::string("command -v ") + program + " >/dev/null 2>&1 || ls /usr/lib/postgresql/*/bin/" +
                        program + " >/dev/null 2>&1")
                           .c_str()) == 0;
}

TEST(ClusterScript, bringsUpServersBehindHAProxyThatRoutesAroundAKilledOne) {
    if (!installed("haproxy") || !installed("pg_ctl"))
        GTEST_SKIP() << "skipped: HAProxy or PostgreSQL is not installed (scripts/setup installs both)";
    updraft::test::TempDir folder;
    // PostgreSQL runs as nobody under root, and must reach its folder.
    std::filesystem::permissions(folder.path(), std::filesystem::perms::owner_all | std::filesystem::perms::group_exec |
                                                    std::filesystem::perms::others_exec);
    int port = freePorts(2);
    ASSERT_NE(port, 0);
    std::string environment = "UPDRAFT_CLUSTER_DIR=" + (folder / "cluster").string() +
                              " UPDRAFT_CLUSTER_PORT=" + std::to_string(port) + " UPDRAFT_SERVER_BIN=" + serverBinary();
    // The destructor takes the cluster down even when an ASSERT returns early. Declared after
    // folder, it runs before the folder is removed, while the script can still find its files
    // there. After a full pass it is a second down, whose result is ignored.
    struct Down {
        std::string environment;
        ~Down() { runCluster(environment, "down"); }
    } down{environment};

    ScriptRun up = runCluster(environment, "up --servers 2");
    ASSERT_EQ(up.exitCode, 0) << up.output;
    EXPECT_NE(up.output.find("http://127.0.0.1:" + std::to_string(port)), std::string::npos) << up.output;
    EXPECT_EQ(runCluster(environment, "status").exitCode, 0);

    std::string token = call(port, "/api/v1/anonymous", {{"time", timeNow()}}).body["data"]["token"];
    ASSERT_FALSE(token.empty());
    std::ifstream pidFile(folder / "cluster" / "server-1.pid");
    pid_t first = 0;
    pidFile >> first;
    // A missing or empty pid file leaves 0, and kill(0, ...) would signal the test's own process
    // group, so the test must stop here.
    ASSERT_GT(first, 0);
    kill(first, SIGKILL);
    auto killedAt = std::chrono::steady_clock::now();
    // A request that meets the dead server's connection fails (HAProxy does not send a write
    // twice); within a second the server is out and every request is answered by the other.
    int failedEarly = 0;
    // Runs for two seconds: failures in the first are counted, and one in the second ends the
    // test. The early flag is taken before the call, so a request begun at 0.9 s counts as early
    // however long it takes.
    while (std::chrono::steady_clock::now() - killedAt < std::chrono::seconds(2)) {
        bool early = std::chrono::steady_clock::now() - killedAt < std::chrono::seconds(1);
        // The token was issued before the kill, so a 200 also shows that the surviving server
        // accepts it without the dead one.
        Answer profile = call(port, "/api/v1/user/profile", {}, token);
        if (profile.status != 200 && early)
            ++failedEarly;
        else
            ASSERT_EQ(profile.status, 200) << "a second after the kill";
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_LE(failedEarly, 2) << "HAProxy took the server out at its first error";

    ScriptRun stopped = runCluster(environment, "down");
    EXPECT_EQ(stopped.exitCode, 0) << stopped.output;
    EXPECT_NE(runCluster(environment, "status").exitCode, 0) << "nothing runs after down";
}

} // namespace
} // namespace updraft::server::test
