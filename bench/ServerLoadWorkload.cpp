// updraft-server on loopback, release build, one process, SQLite: a store of 100,000 players
// and 1,000,000 scores; top-25 boards flat out and at 20,000 a second, then the same while
// 1,000 slow-header and 1,000 idle kept-alive connections are held open (with a new client's
// wait), and signed score submissions. Prints requests per second, latency percentiles and
// failures.
#include "ServerLoadDriver.h"
#include "Workload.h"

#include "server/http/HttpServer.h"

namespace updraft::bench {
namespace {

using namespace serverload;

int runServerLoad() {
    raiseDescriptorLimit();
    int exitCode = 0;
    SeededStore seeded;
    GameApi api(*seeded.store, loadApiOptions());
    HttpServer::Options httpOptions;
    httpOptions.port = 0;
    httpOptions.threads = 8;
    httpOptions.maxConnectionsPerAddress = 5000; // every load client shares 127.0.0.1
    httpOptions.headerTimeoutSeconds = 60;       // the slow heads stay for the whole phase
    httpOptions.idleTimeoutSeconds = 60;
    HttpServer server(api, httpOptions);
    std::string error;
    if (!server.bind(error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::thread serving([&] { server.run(); });
    int port = server.port();
    const auto& tokens = seeded.tokens;
    auto board = boardRequest(tokens);
    auto submit = [&](int t, httplib::Client& client, long i) {
        // Each thread owns several accounts so that signatures never repeat.
        size_t account = static_cast<size_t>(t) + connections * static_cast<size_t>(i % (tokenAccounts / connections));
        httplib::Headers headers{{"Authorization", "Bearer " + tokens[account]}};
        std::string value = std::to_string(1000 + i), time = std::to_string(unixNow());
        std::string hash = md5Hex(std::string(signingKey) + "single" + time + value);
        std::string body = "hash=" + hash + "&mode=single&time=" + time + "&value=" + value;
        return succeeded(client.Post("/api/v1/user/score", headers, body, "application/x-www-form-urlencoded"));
    };

    long failures = 0;
    drive(port, 0, board); // warm-up: caches, connections
    Results flat = drive(port, 0, board);
    report("top-25 boards, flat out", flat);
    Results paced = drive(port, 20000, board);
    report("top-25 boards at 20,000 req/s", paced);
    failures += flat.failures + paced.failures;
    {
        HeldConnections held(port, 1000, 1000);
        std::printf("held open: %zu slow-header and %zu idle kept-alive connections\n", held.slowCount(),
                    held.idleCount());
        Results waits = newClientWaits(port, 20);
        report("a new client's wait while they are held", waits);
        Results pacedHeld = drive(port, 20000, board);
        report("top-25 boards at 20,000 req/s while held", pacedHeld);
        Results waitsAfter = newClientWaits(port, 20);
        report("a new client's wait after that phase", waitsAfter);
        failures += waits.failures + pacedHeld.failures + waitsAfter.failures;
        if (held.slowCount() < 1000 || held.idleCount() < 1000) exitCode = 1;
    }
    Results submissions = drive(port, 0, submit);
    report("signed score submissions, flat out", submissions);
    Results pacedSubmissions = drive(port, 2000, submit);
    report("signed submissions at 2,000 req/s", pacedSubmissions);
    failures += submissions.failures + pacedSubmissions.failures;
    if (failures > 0) exitCode = 1;

    server.stop();
    serving.join();
    return exitCode;
}

RegisterWorkload serverLoad("server-load",
                            "updraft-server on loopback, 100,000 players: boards at rate, with 2,000 held "
                            "connections, and score submissions",
                            runServerLoad);

} // namespace
} // namespace updraft::bench
