// A cluster of updraft-server processes on PostgreSQL behind HAProxy, as `scripts/cluster up`
// starts it: seeds its database with 100,000 players and 1,000,000 scores, then drives top-25
// boards flat out through HAProxy and against one server alone (from 32 connections and from
// 96), and signed submissions flat out and at 5,000 a second through HAProxy. Start the
// cluster with limits a load from one address does not trip:
//   UPDRAFT_CLUSTER_SERVER_FLAGS="--score-limit 1000000 --signup-limit 1000000 --no-access-log" scripts/cluster up
//   UPDRAFT_CLUSTER_DIR=... updraft-bench --workload cluster-load
#include "ServerLoadDriver.h"
#include "Workload.h"

#include "server/CommandLine.h"
#include "server/store/PostgresStore.h"

#include <cstdlib>

namespace updraft::bench {
namespace {

using namespace serverload;

constexpr int loadAccounts = 4096;

std::string environmentOr(const char* name, const std::string& fallback) {
    const char* value = std::getenv(name);
    return value && *value ? value : fallback;
}

int runClusterLoad() {
    raiseDescriptorLimit();
    std::printf("cores: %u\n", std::thread::hardware_concurrency());
    std::string home = environmentOr("HOME", "/root");
    std::string defaultDir = geteuid() == 0 ? "/var/lib/updraft/cluster" : home + "/.local/share/updraft/cluster";
    std::string dir = environmentOr("UPDRAFT_CLUSTER_DIR", defaultDir);
    int port = std::atoi(environmentOr("UPDRAFT_CLUSTER_PORT", "8780").c_str());
    std::string url = "host=" + dir + "/run user=updraft dbname=updraft";

    std::vector<std::string> tokens;
    {
        PostgresStore store({.url = url, .connections = 2});
        std::vector<TokenHash> hashes;
        for (int i = 0; i < loadAccounts; ++i) {
            tokens.push_back(newToken());
            hashes.push_back(sha256(tokens.back()));
        }
        auto seedStart = Clock::now();
        // Accounts made a day ago: the score rule allows a day's climb.
        store.seedForLoad(players, scores, hashes, weekStart(unixNow()), unixNow() - 86400, 7);
        std::printf("seeded %d players and %d scores in %.1f s\n", players, scores,
                    std::chrono::duration<double>(Clock::now() - seedStart).count());
    }
    auto board = [&](int t, httplib::Client& client, long) {
        httplib::Headers headers{{"Authorization", "Bearer " + tokens[static_cast<size_t>(t)]}};
        std::string body =
            std::string("mode=single&type=") + (t % 2 == 0 ? "weekly" : "total") + "&location=world&limit=25&time=1";
        return succeeded(client.Post("/api/v1/score/getTopByMode", headers, body, "application/x-www-form-urlencoded"));
    };
    auto submit = [&](long offset) {
        return [&tokens, offset](int t, httplib::Client& client, long i) {
            // Spread over many accounts: each sends a few a second, every one with its own value.
            size_t account = (static_cast<size_t>(t) + connections * static_cast<size_t>(i)) % loadAccounts;
            std::string value = std::to_string(offset + (i / (loadAccounts / connections)) % 1000);
            std::string time = std::to_string(unixNow());
            std::string hash = md5Hex(std::string(server::localSigningKey) + "single" + time + value);
            httplib::Headers headers{{"Authorization", "Bearer " + tokens[account]}};
            std::string body = "hash=" + hash + "&mode=single&time=" + time + "&value=" + value;
            return succeeded(client.Post("/api/v1/user/score", headers, body, "application/x-www-form-urlencoded"));
        };
    };
    long failures = 0;
    auto phase = [&](const char* what, Results results) {
        report(what, results);
        failures += results.failures;
    };
    drive(port, 0, board);
    phase("top-25 boards, flat out, one server alone", drive(port + 1, 0, board));
    // As many connections again for each server: a server's own figure does not grow with
    // them, three servers' does.
    phase("top-25 boards, flat out, one server alone, 96 connections", drive(port + 1, 0, board, {3 * connections}));
    phase("top-25 boards, flat out, through HAProxy", drive(port, 0, board));
    phase("top-25 boards, flat out, through HAProxy, 96 connections", drive(port, 0, board, {3 * connections}));
    phase("signed submissions, flat out, through HAProxy", drive(port, 0, submit(1000)));
    // The same values again: a jump above what a balloon climbs in the time would be refused.
    phase("signed submissions at 5,000 req/s, through HAProxy", drive(port, 5000, submit(1000)));
    return failures > 0 ? 1 : 0;
}

RegisterWorkload clusterLoad("cluster-load",
                             "the servers of scripts/cluster behind HAProxy: boards through it and against one "
                             "server, submissions flat out and at 5,000 a second",
                             runClusterLoad);

} // namespace
} // namespace updraft::bench
