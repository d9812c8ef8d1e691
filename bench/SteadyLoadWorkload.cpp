// A steady mixed load for 60 s at fixed rates, which must pass with no error at all: signed
// score submissions, top-25 boards and anonymous sign-ups at once, each on a schedule of its
// own (open loop, latency from the moment a request was due).
//
// By default against one server on SQLite (in this process, 100,000 players and 1,000,000
// scores seeded). With UPDRAFT_LOAD_TARGET=cluster, against the cluster `scripts/cluster up`
// started (its database seeded the same way); start it with limits that one address's load
// does not trip:
//   UPDRAFT_CLUSTER_SERVER_FLAGS="--score-limit 1000000 --signup-limit 1000000 --no-access-log" scripts/cluster up
// The rates are UPDRAFT_LOAD_RATES="submissions,boards,sign-ups" a second (default 5000,5000,100
// on SQLite, 2000,4000,100 on the cluster); UPDRAFT_LOAD_SECONDS changes the 60 s.
#include "ServerLoadDriver.h"
#include "Workload.h"

#include "server/CommandLine.h"
#include "server/store/PostgresStore.h"

#include <cstdlib>
#include <sstream>

namespace updraft::bench {
namespace {

using namespace serverload;

std::string environmentOr(const char* name, const std::string& fallback) {
    const char* value = std::getenv(name);
    return value && *value ? value : fallback;
}

struct Rates {
    double submissions = 0, boards = 0, signups = 0;
};

bool parseRates(const std::string& text, Rates& rates) {
    std::istringstream in(text);
    char comma1 = 0, comma2 = 0;
    in >> rates.submissions >> comma1 >> rates.boards >> comma2 >> rates.signups;
    return in && comma1 == ',' && comma2 == ',' && rates.submissions >= 0 && rates.boards >= 0 && rates.signups >= 0;
}

// Accounts that submit: each connection takes its own, and none submits faster than a
// balloon climbs (the cluster's servers keep the real score rule): an account's values rise
// by one a submission, from `base`.
auto submissions(const std::vector<std::string>& tokens, const std::string& key, int connectionCount, long base) {
    return [&tokens, key, connectionCount, base](int t, httplib::Client& client, long i) {
        size_t perConnection = tokens.size() / static_cast<size_t>(connectionCount);
        size_t slot = static_cast<size_t>(i) % perConnection;
        size_t account = static_cast<size_t>(t) * perConnection + slot;
        std::string value = std::to_string(base + i / static_cast<long>(perConnection));
        std::string time = std::to_string(unixNow());
        std::string hash = md5Hex(key + "single" + time + value);
        httplib::Headers headers{{"Authorization", "Bearer " + tokens[account]}};
        std::string body = "hash=" + hash + "&mode=single&time=" + time + "&value=" + value;
        return succeeded(client.Post("/api/v1/user/score", headers, body, "application/x-www-form-urlencoded"));
    };
}

auto signups() {
    return [](int, httplib::Client& client, long) {
        std::string body = "time=" + std::to_string(unixNow());
        return succeeded(client.Post("/api/v1/anonymous", body, "application/x-www-form-urlencoded"));
    };
}

// The three loads at once on `port` for `seconds`; the number of requests that failed.
long runSteady(int port, const std::vector<std::string>& tokens, const std::string& key, Rates rates, double seconds) {
    // Enough connections that each sends at most every 10 ms: a slow answer delays no other.
    auto connectionsFor = [](double rate) { return std::clamp(static_cast<int>(rate / 100), 1, 256); };
    Phase submitPhase{connectionsFor(rates.submissions), seconds};
    Phase boardPhase{connectionsFor(rates.boards), seconds};
    Phase signupPhase{connectionsFor(rates.signups), seconds};
    std::printf("%.0f submissions, %.0f boards and %.0f sign-ups a second for %.0f s (%d, %d and %d connections)\n",
                rates.submissions, rates.boards, rates.signups, seconds, submitPhase.connections,
                boardPhase.connections, signupPhase.connections);
    std::fflush(stdout);
    Results submitted, boards, signedUp;
    std::vector<std::thread> loads;
    if (rates.submissions > 0)
        loads.emplace_back([&] {
            // A value above every seeded score each run, so no run's values repeat an earlier one's.
            long base = 200000 + (unixNow() % 100000) * 10;
            submitted =
                drive(port, rates.submissions, submissions(tokens, key, submitPhase.connections, base), submitPhase);
        });
    if (rates.boards > 0)
        loads.emplace_back([&] { boards = drive(port, rates.boards, boardRequest(tokens), boardPhase); });
    if (rates.signups > 0) loads.emplace_back([&] { signedUp = drive(port, rates.signups, signups(), signupPhase); });
    for (auto& load : loads) load.join();
    long failures = 0;
    auto show = [&](const char* what, double rate, Results& results) {
        if (rate <= 0) return;
        report(what, results);
        failures += results.failures;
    };
    show("signed submissions, fixed rate", rates.submissions, submitted);
    show("top-25 boards, fixed rate", rates.boards, boards);
    show("anonymous sign-ups, fixed rate", rates.signups, signedUp);
    std::printf("errors: %ld\n", failures);
    return failures;
}

int runSteadyLoad() {
    raiseDescriptorLimit();
    std::printf("cores: %u\n", std::thread::hardware_concurrency());
    bool cluster = environmentOr("UPDRAFT_LOAD_TARGET", "sqlite") == "cluster";
    Rates rates;
    if (!parseRates(environmentOr("UPDRAFT_LOAD_RATES", cluster ? "2000,4000,100" : "5000,5000,100"), rates)) {
        std::fprintf(stderr, "UPDRAFT_LOAD_RATES takes three rates: submissions,boards,sign-ups\n");
        return 2;
    }
    double seconds = std::atof(environmentOr("UPDRAFT_LOAD_SECONDS", "60").c_str());
    if (seconds <= 0) seconds = 60;
    // 2,048 accounts submit: at 5,000 a second each sends about two a second.
    constexpr int submitters = 2048;
    if (!cluster) {
        SeededStore seeded(submitters);
        LoadServer server(*seeded.store);
        return runSteady(server.port(), seeded.tokens, signingKey, rates, seconds) > 0 ? 1 : 0;
    }
    std::string home = environmentOr("HOME", "/root");
    std::string dir = environmentOr("UPDRAFT_CLUSTER_DIR", geteuid() == 0 ? "/var/lib/updraft/cluster"
                                                                          : home + "/.local/share/updraft/cluster");
    int port = std::atoi(environmentOr("UPDRAFT_CLUSTER_PORT", "8780").c_str());
    std::vector<std::string> tokens;
    {
        PostgresStore store({.url = "host=" + dir + "/run user=updraft dbname=updraft", .connections = 2});
        std::vector<TokenHash> hashes;
        for (int i = 0; i < submitters; ++i) {
            tokens.push_back(newToken());
            hashes.push_back(sha256(tokens.back()));
        }
        auto seedStart = Clock::now();
        // Accounts made a day ago: the score rule allows a day's climb.
        store.seedForLoad(players, scores, hashes, weekStart(unixNow()), unixNow() - 86400, 7);
        std::printf("seeded %d players and %d scores in %.1f s\n", players, scores,
                    std::chrono::duration<double>(Clock::now() - seedStart).count());
    }
    return runSteady(port, tokens, server::localSigningKey, rates, seconds) > 0 ? 1 : 0;
}

RegisterWorkload steadyLoad("steady-load",
                            "60 s of submissions, boards and sign-ups at fixed rates with no error allowed, on "
                            "SQLite or (UPDRAFT_LOAD_TARGET=cluster) the cluster",
                            runSteadyLoad);

} // namespace
} // namespace updraft::bench
