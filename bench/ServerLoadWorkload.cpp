// A bounded load run of updraft-server on loopback: a SQLite store filled with 100,000
// players and 1,000,000 scores, then top-25 board requests flat out and at a fixed rate, and
// signed score submissions flat out. Prints requests per second, latency percentiles and
// failures.
#include "Workload.h"

#include "server/api/Crypto.h"
#include "server/api/GameApi.h"
#include "server/http/HttpServer.h"
#include "server/api/Week.h"
#include "server/store/SqliteStore.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

namespace updraft::bench {
namespace {

using Clock = std::chrono::steady_clock;
using namespace updraft::server;

constexpr int players = 100000;
constexpr int scores = 1000000;
constexpr int tokenAccounts = 256;
constexpr int connections = 32;
constexpr double phaseSeconds = 5.0;
constexpr const char *signingKey = "load-signing-key";

int64_t unixNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

struct Results {
    std::vector<double> latenciesMs;
    long failures = 0;
    double seconds = 0;
};

void report(const char *what, Results &r) {
    std::sort(r.latenciesMs.begin(), r.latenciesMs.end());
    auto at = [&](double q) {
        if (r.latenciesMs.empty()) return 0.0;
        return r
            .latenciesMs[std::min(r.latenciesMs.size() - 1, static_cast<size_t>(q * r.latenciesMs.size()))];
    };
    std::printf("%-34s %8.0f req/s  p50 %6.2f ms  p99 %6.2f ms  max %7.2f ms  requests %zu  failed %ld\n",
                what, static_cast<double>(r.latenciesMs.size()) / r.seconds, at(0.50), at(0.99),
                r.latenciesMs.empty() ? 0.0 : r.latenciesMs.back(), r.latenciesMs.size(), r.failures);
}

// Runs `send(thread, client, i)` on `connections` threads, each with its own kept-alive
// connection. With `rate` > 0 the requests follow a fixed schedule (open loop): latency is
// counted from the moment a request was due, so a stalled server cannot hide its queue.
template <class Send> Results drive(int port, double rate, Send send) {
    std::vector<Results> perThread(connections);
    std::vector<std::thread> threads;
    auto start = Clock::now() + std::chrono::milliseconds(50);
    auto end =
        start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(phaseSeconds));
    for (int t = 0; t < connections; ++t) {
        threads.emplace_back([&, t] {
            httplib::Client client("127.0.0.1", port);
            client.set_keep_alive(true);
            client.set_tcp_nodelay(true);
            Results &mine = perThread[t];
            std::this_thread::sleep_until(start);
            for (long i = 0;; ++i) {
                Clock::time_point due = Clock::now();
                if (rate > 0) {
                    double offset = (static_cast<double>(i) * connections + t) / rate;
                    due = start +
                          std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(offset));
                    if (due >= end) break;
                    std::this_thread::sleep_until(due);
                } else if (due >= end) {
                    break;
                }
                bool ok = send(t, client, i);
                mine.latenciesMs.push_back(
                    std::chrono::duration<double, std::milli>(Clock::now() - due).count());
                if (!ok) ++mine.failures;
            }
        });
    }
    for (auto &thread : threads)
        thread.join();
    Results all;
    all.seconds = std::chrono::duration<double>(std::max(Clock::now(), end) - start).count();
    for (auto &r : perThread) {
        all.latenciesMs.insert(all.latenciesMs.end(), r.latenciesMs.begin(), r.latenciesMs.end());
        all.failures += r.failures;
    }
    return all;
}

bool succeeded(const httplib::Result &result) {
    return result && result->status == 200 &&
           result->body.find("\"result\":\"success\"") != std::string::npos;
}

int runServerLoad() {
    auto folder = std::filesystem::temp_directory_path() / ("updraft-load-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    int exitCode = 0;
    {
        SqliteStore::Options storeOptions;
        storeOptions.file = folder / "server.sqlite";
        SqliteStore store(storeOptions);
        std::vector<std::string> tokens;
        std::vector<TokenHash> hashes;
        for (int i = 0; i < tokenAccounts; ++i) {
            tokens.push_back(newToken());
            hashes.push_back(sha256(tokens.back()));
        }
        auto seedStart = Clock::now();
        store.seedForLoad(players, scores, hashes, weekStart(unixNow()), unixNow(), 7);
        std::printf("seeded %d players and %d scores in %.1f s\n", players, scores,
                    std::chrono::duration<double>(Clock::now() - seedStart).count());

        GameApi::Options apiOptions;
        apiOptions.signingKey = signingKey;
        GameApi api(store, apiOptions);
        HttpServer::Options httpOptions;
        httpOptions.port = 0;
        HttpServer server(api, httpOptions);
        std::string error;
        if (!server.bind(error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        std::thread serving([&] { server.run(); });
        int port = server.port();

        auto board = [&](int t, httplib::Client &client, long) {
            httplib::Headers headers{{"Authorization", "Bearer " + tokens[static_cast<size_t>(t)]}};
            auto type = t % 2 == 0 ? "weekly" : "total";
            std::string body = std::string("mode=single&type=") + type + "&location=world&limit=25&time=1";
            return succeeded(client.Post("/api/v1/score/getTopByMode", headers, body,
                                         "application/x-www-form-urlencoded"));
        };
        auto submit = [&](int t, httplib::Client &client, long i) {
            // Each thread owns several accounts so that signatures never repeat.
            size_t account =
                static_cast<size_t>(t) + connections * static_cast<size_t>(i % (tokenAccounts / connections));
            httplib::Headers headers{{"Authorization", "Bearer " + tokens[account]}};
            std::string value = std::to_string(1000 + i), time = std::to_string(unixNow());
            std::string hash = md5Hex(std::string(signingKey) + "single" + time + value);
            std::string body = "hash=" + hash + "&mode=single&time=" + time + "&value=" + value;
            return succeeded(
                client.Post("/api/v1/user/score", headers, body, "application/x-www-form-urlencoded"));
        };

        drive(port, 0, board); // warm-up: caches, connections, the pool's threads
        Results flat = drive(port, 0, board);
        report("top-25 boards, flat out", flat);
        Results paced = drive(port, 2000, board);
        report("top-25 boards at 2,000 req/s", paced);
        Results paced5k = drive(port, 5000, board);
        report("top-25 boards at 5,000 req/s", paced5k);
        Results submissions = drive(port, 0, submit);
        report("signed score submissions, flat out", submissions);
        Results pacedSubmissions = drive(port, 2000, submit);
        report("signed submissions at 2,000 req/s", pacedSubmissions);
        if (flat.failures + paced.failures + paced5k.failures + submissions.failures +
                pacedSubmissions.failures >
            0)
            exitCode = 1;

        server.stop();
        serving.join();
    }
    std::filesystem::remove_all(folder);
    return exitCode;
}

RegisterWorkload
    serverLoad("server-load",
               "updraft-server on loopback, 100,000 players: board and score requests per second",
               runServerLoad);

} // namespace
} // namespace updraft::bench
