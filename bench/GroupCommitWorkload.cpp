// updraft-server on loopback, release build, one process, SQLite with group commit: a store of
// 100,000 players and 1,000,000 scores; signed score submissions flat out and at 10,000 a
// second (for a minute), top-25 boards alone, while records (each submission a new top score)
// run flat out and while ordinary scores (below the boards) do, boards at a fixed rate with and
// without records beside them, then submissions without group commit (a batch of one) and
// with --durability full, for comparison.
#include "ServerLoadDriver.h"
#include "Workload.h"

namespace updraft::bench {
namespace {

using namespace serverload;

// A fixed rate of 10,000 a second on 128 connections: each sends every 12.8 ms, so one slow
// answer does not make the requests due after it late.
constexpr int fixedRateConnections = 128;

// Each submission a new record: every one reaches the top of both boards.
auto submitRequest(const std::vector<std::string>& tokens, long offset, int connectionCount = connections,
                   bool ordinary = false) {
    return [&tokens, offset, connectionCount, ordinary](int t, httplib::Client& client, long i) {
        // Values never repeat within a phase (so neither do signatures), and `offset` keeps
        // the values of one phase apart from the next.
        long n = i * connectionCount + t;
        size_t account = static_cast<size_t>(n) % tokens.size();
        // Ordinary scores: below every board's first hundred rows (the seeded best scores near
        // the top are close to 100,000), still one value per account and request.
        if (ordinary) n /= static_cast<long>(tokens.size());
        httplib::Headers headers{{"Authorization", "Bearer " + tokens[account]}};
        std::string value = std::to_string(offset + n), time = std::to_string(unixNow());
        std::string hash = md5Hex(std::string(signingKey) + "single" + time + value);
        std::string body = "hash=" + hash + "&mode=single&time=" + time + "&value=" + value;
        return succeeded(client.Post("/api/v1/user/score", headers, body, "application/x-www-form-urlencoded"));
    };
}

// Submissions straight into the store from `threadCount` threads, without HTTP: what the
// store itself takes, and whether more writers waiting at once make bigger batches.
Results storeAlone(Store& store, long offset, int threadCount) {
    std::vector<Results> perThread(static_cast<size_t>(threadCount));
    std::vector<std::thread> threads;
    auto start = Clock::now();
    auto end = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(phaseSeconds));
    ScoreRule rule{1e12, 1};
    for (int t = 0; t < threadCount; ++t)
        threads.emplace_back([&, t] {
            Results& mine = perThread[static_cast<size_t>(t)];
            for (long i = 0; Clock::now() < end; ++i) {
                auto begin = Clock::now();
                int64_t account = 1 + (t + threadCount * i) % tokenAccounts;
                std::string signature = std::to_string(offset) + "-" + std::to_string(t) + "-" + std::to_string(i);
                ScoreWrite write =
                    store.submitScore(account, "single", offset + i, weekStart(unixNow()), signature, unixNow(), rule);
                if (write.outcome != SignedWrite::Stored) ++mine.failures;
                mine.latenciesMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - begin).count());
            }
        });
    for (auto& thread : threads) thread.join();
    Results all;
    all.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    for (auto& r : perThread) {
        all.latenciesMs.insert(all.latenciesMs.end(), r.latenciesMs.begin(), r.latenciesMs.end());
        all.failures += r.failures;
    }
    return all;
}

int runGroupCommit() {
    raiseDescriptorLimit();
    std::printf("cores: %u\n", std::thread::hardware_concurrency());
    SeededStore seeded;
    const auto& tokens = seeded.tokens;
    std::filesystem::path file = seeded.folder / "server.sqlite";
    long failures = 0;
    auto phase = [&](const char* what, Results results) {
        report(what, results);
        failures += results.failures;
    };
    phase("store alone: submissions from 32 threads, no HTTP", storeAlone(*seeded.store, 7000000, 32));
    phase("store alone: submissions from 128 threads, no HTTP", storeAlone(*seeded.store, 7500000, 128));
    {
        LoadServer server(*seeded.store);
        auto board = boardRequest(tokens);
        drive(server.port(), 0, board); // warm-up: caches, connections
        phase("top-25 boards, flat out, alone", drive(server.port(), 0, board));
        phase("signed submissions, flat out (batches of up to 256)",
              drive(server.port(), 0, submitRequest(tokens, 1000000)));
        // A minute, long enough to hold the log's starts over (each a pause of the writer).
        phase("signed submissions at 10,000 req/s, for 60 s",
              drive(server.port(), 10000, submitRequest(tokens, 2000000, fixedRateConnections),
                    {fixedRateConnections, 60.0}));
        // Boards at `boardRate` (0: flat out) while `submissions` run flat out beside them.
        auto boardsBeside = [&](const char* boardsWhat, const char* writesWhat, auto submissions, double boardRate) {
            Results writes;
            std::thread writer([&] { writes = drive(server.port(), 0, submissions); });
            Results boards = drive(server.port(), boardRate, board);
            writer.join();
            phase(boardsWhat, boards);
            phase(writesWhat, writes);
        };
        boardsBeside("top-25 boards, flat out, while writes run flat out",
                     "signed submissions, flat out, while boards run flat out", submitRequest(tokens, 3000000), 0);
        boardsBeside("top-25 boards, flat out, while ordinary scores run flat out",
                     "ordinary scores (below the boards), flat out, while boards run",
                     submitRequest(tokens, 20000, connections, true), 0);
        // What a player reading a board sees: the same rate of boards, with and without
        // records running flat out beside them.
        phase("top-25 boards at 20,000 req/s, alone", drive(server.port(), 20000, board));
        boardsBeside("top-25 boards at 20,000 req/s, while records run flat out",
                     "signed submissions, flat out, while boards run at 20,000 req/s", submitRequest(tokens, 3500000),
                     20000);
    }
    auto reopen = [&](SqliteStore::Options options) {
        seeded.store.reset();
        options.file = file;
        seeded.store = std::make_unique<SqliteStore>(options);
    };
    reopen({.batchSize = 1});
    phase("store alone, 32 threads, a commit per write", storeAlone(*seeded.store, 8000000, 32));
    {
        LoadServer server(*seeded.store);
        phase("signed submissions, flat out, a commit per write",
              drive(server.port(), 0, submitRequest(tokens, 4000000)));
    }
    reopen({.durability = SqliteStore::Durability::Full});
    {
        LoadServer server(*seeded.store);
        phase("signed submissions, flat out, --durability full",
              drive(server.port(), 0, submitRequest(tokens, 5000000)));
        phase(
            "signed submissions at 10,000 req/s, --durability full",
            drive(server.port(), 10000, submitRequest(tokens, 6000000, fixedRateConnections), {fixedRateConnections}));
    }
    return failures > 0 ? 1 : 0;
}

RegisterWorkload groupCommit("group-commit",
                             "updraft-server on SQLite with group commit, 100,000 players: submissions flat out "
                             "and at 10,000 a second, boards while writes run flat out",
                             runGroupCommit);

} // namespace
} // namespace updraft::bench
