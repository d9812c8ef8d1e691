#pragma once

// The load the server workloads share: a seeded store, kept-alive clients flat out or at a fixed
// rate (open loop), held slow and idle connections, and a new client's wait. Loopback only;
// every loop is bounded in count and time.
#include "server/api/Crypto.h"
#include "server/api/GameApi.h"
#include "server/api/Week.h"
#include "server/http/HttpServer.h"
#include "server/store/SqliteStore.h"

#include <httplib.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace updraft::bench::serverload {

using Clock = std::chrono::steady_clock;
using namespace updraft::server;

inline constexpr int players = 100000;
inline constexpr int scores = 1000000;
inline constexpr int tokenAccounts = 256;
inline constexpr int connections = 32;
inline constexpr double phaseSeconds = 5.0;
inline constexpr const char* signingKey = "load-signing-key";

inline int64_t unixNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

struct Results {
    std::vector<double> latenciesMs;
    long failures = 0;
    double seconds = 0;
};

inline double percentile(std::vector<double>& sorted, double q) {
    if (sorted.empty()) return 0.0;
    return sorted[std::min(sorted.size() - 1, static_cast<size_t>(q * static_cast<double>(sorted.size())))];
}

inline void report(const char* what, Results& r) {
    std::sort(r.latenciesMs.begin(), r.latenciesMs.end());
    std::printf("%-44s %8.0f req/s  p50 %6.2f ms  p99 %6.2f ms  max %7.2f ms  requests %zu  failed %ld\n", what,
                static_cast<double>(r.latenciesMs.size()) / r.seconds, percentile(r.latenciesMs, 0.50),
                percentile(r.latenciesMs, 0.99), r.latenciesMs.empty() ? 0.0 : r.latenciesMs.back(),
                r.latenciesMs.size(), r.failures);
    std::fflush(stdout);
}

// How many kept-alive connections and for how long a phase drives the server.
struct Phase {
    int connections = serverload::connections;
    double seconds = phaseSeconds;
};

// Runs `send(thread, client, i)` on `phase.connections` threads, each with its own kept-alive
// connection. With `rate` > 0 the requests follow a fixed schedule: latency is counted from the
// moment a request was due, so a stalled server cannot hide its queue (give a fixed rate
// enough connections that one slow answer does not hold back the requests due after it).
template <class Send>
Results drive(int port, double rate, Send send, Phase phase = {}) {
    const int connectionCount = phase.connections;
    std::vector<Results> perThread(static_cast<size_t>(connectionCount));
    std::vector<std::thread> threads;
    auto start = Clock::now() + std::chrono::milliseconds(50);
    auto end = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(phase.seconds));
    for (int t = 0; t < connectionCount; ++t) {
        threads.emplace_back([&, t] {
            httplib::Client client("127.0.0.1", port);
            client.set_keep_alive(true);
            client.set_tcp_nodelay(true);
            Results& mine = perThread[static_cast<size_t>(t)];
            std::this_thread::sleep_until(start);
            for (long i = 0;; ++i) {
                Clock::time_point due = Clock::now();
                if (rate > 0) {
                    double offset = (static_cast<double>(i) * connectionCount + t) / rate;
                    due = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(offset));
                    if (due >= end) break;
                    std::this_thread::sleep_until(due);
                } else if (due >= end) {
                    break;
                }
                bool ok = send(t, client, i);
                mine.latenciesMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - due).count());
                if (!ok) ++mine.failures;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    Results all;
    all.seconds = std::chrono::duration<double>(std::max(Clock::now(), end) - start).count();
    for (auto& r : perThread) {
        all.latenciesMs.insert(all.latenciesMs.end(), r.latenciesMs.begin(), r.latenciesMs.end());
        all.failures += r.failures;
    }
    return all;
}

// A request that got its success answer. The first few that did not are shown on standard
// error with what came back, so that a run with errors says which.
inline bool succeeded(const httplib::Result& result) {
    bool ok = result && result->status == 200 && result->body.find("\"result\":\"success\"") != std::string::npos;
    static std::atomic<int> shown{0};
    if (!ok && shown++ < 5) {
        std::string what = result ? std::to_string(result->status) + " " + result->body.substr(0, 160)
                                  : "no answer: " + httplib::to_string(result.error());
        std::fprintf(stderr, "failed request: %s\n", what.c_str());
    }
    return ok;
}

// A seeded store and the tokens of its first `tokenCount` accounts, in a folder of its own.
struct SeededStore {
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("updraft-load-" + std::to_string(::getpid()));
    std::unique_ptr<SqliteStore> store;
    std::vector<std::string> tokens;

    explicit SeededStore(int tokenCount = tokenAccounts) {
        std::filesystem::create_directories(folder);
        store = std::make_unique<SqliteStore>(SqliteStore::Options{.file = folder / "server.sqlite"});
        std::vector<TokenHash> hashes;
        for (int i = 0; i < tokenCount; ++i) {
            tokens.push_back(newToken());
            hashes.push_back(sha256(tokens.back()));
        }
        auto seedStart = Clock::now();
        store->seedForLoad(players, scores, hashes, weekStart(unixNow()), unixNow(), 7);
        std::printf("seeded %d players and %d scores in %.1f s\n", players, scores,
                    std::chrono::duration<double>(Clock::now() - seedStart).count());
    }
    ~SeededStore() {
        store.reset();
        std::filesystem::remove_all(folder);
    }
};

// The API options of a load run: no limits that a load from one address would trip.
inline GameApi::Options loadApiOptions() {
    GameApi::Options options;
    options.signingKey = signingKey;
    options.scoreLimit = 1 << 30;
    options.signupLimit = 1 << 30;
    options.scoreRule = {1e12, 1}; // submissions come faster than any balloon climbs
    return options;
}

// One server on `store` for the length of a few phases.
class LoadServer {
public:
    explicit LoadServer(Store& store) : api(store, loadApiOptions()) {
        HttpServer::Options options;
        options.port = 0;
        options.threads = 8;
        options.maxConnectionsPerAddress = 5000;
        server = std::make_unique<HttpServer>(api, options);
        std::string error;
        if (!server->bind(error)) throw std::runtime_error(error);
        serving = std::thread([this] { server->run(); });
    }
    ~LoadServer() {
        server->stop();
        serving.join();
    }
    int port() const { return server->port(); }

private:
    GameApi api;
    std::unique_ptr<HttpServer> server;
    std::thread serving;
};

inline auto boardRequest(const std::vector<std::string>& tokens) {
    return [&tokens](int t, httplib::Client& client, long) {
        httplib::Headers headers{{"Authorization", "Bearer " + tokens[static_cast<size_t>(t)]}};
        auto type = t % 2 == 0 ? "weekly" : "total";
        std::string body = std::string("mode=single&type=") + type + "&location=world&limit=25&time=1";
        return succeeded(client.Post("/api/v1/score/getTopByMode", headers, body, "application/x-www-form-urlencoded"));
    };
}

inline int connectLoopback(int port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

// Lets this process hold a few thousand sockets.
inline void raiseDescriptorLimit() {
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
}

// Connections held open for a phase: `slow` that send a request head one line at a time, and
// `idle` that sent one kept-alive request and wait. Closed when this ends.
class HeldConnections {
public:
    HeldConnections(int port, int slow, int idle) : port(port) {
        const std::string request =
            "POST /api/v1/user/config HTTP/1.1\r\nHost: x\r\n"
            "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 6\r\n\r\ntime=1";
        for (int i = 0; i < idle; ++i) {
            int fd = connectLoopback(port);
            if (fd < 0) break;
            char buffer[4096];
            if (write(fd, request.data(), request.size()) < 0 || read(fd, buffer, sizeof buffer) <= 0) {
                close(fd);
                break;
            }
            idleFds.push_back(fd);
        }
        for (int i = 0; i < slow; ++i) {
            int fd = connectLoopback(port);
            if (fd < 0) break;
            if (write(fd, "POST /api/v1/user/config HTTP/1.1\r\n", 35) < 0) {
                close(fd);
                break;
            }
            slowFds.push_back(fd);
        }
        // Held means taken by the server as well: give it a moment to accept the last of them.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        trickler = std::thread([this] {
            // One more header line per slow connection every 2 s, for as long as the phase runs.
            for (int line = 0; line < 100 && !done; ++line) {
                for (int fd : slowFds)
                    if (write(fd, "X-Slow: 1\r\n", 11) < 0) ++lost;
                for (int i = 0; i < 20 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        });
    }
    ~HeldConnections() {
        done = true;
        trickler.join();
        for (int fd : slowFds) close(fd);
        for (int fd : idleFds) close(fd);
    }
    size_t slowCount() const { return slowFds.size(); }
    size_t idleCount() const { return idleFds.size(); }
    int lostWrites() const { return lost; }

private:
    int port;
    std::vector<int> slowFds, idleFds;
    std::atomic<bool> done{false};
    std::atomic<int> lost{0};
    std::thread trickler;
};

// A new client's wait: connect, one request, its whole answer; `probes` of them 50 ms apart.
inline Results newClientWaits(int port, int probes) {
    Results results;
    auto started = Clock::now();
    for (int i = 0; i < probes; ++i) {
        auto begin = Clock::now();
        httplib::Client client("127.0.0.1", port);
        client.set_connection_timeout(2, 0);
        client.set_read_timeout(2, 0);
        bool ok = succeeded(client.Post("/api/v1/user/config", "time=1", "application/x-www-form-urlencoded"));
        results.latenciesMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - begin).count());
        if (!ok) ++results.failures;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    results.seconds = std::chrono::duration<double>(Clock::now() - started).count();
    return results;
}

} // namespace updraft::bench::serverload
