// updraft-server: the backend the game's HTTP client speaks to.
#include "server/CommandLine.h"
#include "server/api/AnalyticsReport.h"
#include "server/api/FieldRules.h"
#include "server/api/GameApi.h"
#include "server/http/HttpServer.h"
#include "server/http/LogQueue.h"
#include "server/http/ServerMetrics.h"
#include "server/promo/PromoFiles.h"
#include "server/store/MeasuredStore.h"
#include "server/store/PostgresStore.h"
#include "server/store/SqliteStore.h"
#include "server/web/WebFiles.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <pthread.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

using namespace updraft::server;

namespace {

// Takes the key from the first line of the named file, else from the environment, else the
// built-in default. A named file that cannot be read, or whose first line is empty, is an error
// and does not fall through to the other two, so a mistyped path cannot quietly start the server
// with a different key.
bool readSigningKey(const CommandLine& line, std::string& key, std::string& error) {
    bool secure = !line.http.certificateFile.empty();
    if (!line.signingKeyFile.empty()) {
        std::ifstream in(line.signingKeyFile);
        if (!in || !std::getline(in, key) || key.empty()) {
            error = "cannot read a signing key from " + line.signingKeyFile;
            return false;
        }
        return true;
    }
    // A variable that is set but empty counts as unset.
    const char* fromEnvironment = std::getenv("UPDRAFT_SERVER_SIGNING_KEY");
    key = fromEnvironment && *fromEnvironment ? fromEnvironment : localSigningKey;
    // A public server with the key every copy of the game ships with would take any signature,
    // over HTTPS or over plain HTTP on an address other than loopback alike.
    const std::string& host = line.http.host;
    bool loopback = host.starts_with("127.") || host == "::1" || host == "localhost";
    if ((secure || !loopback) && key == localSigningKey) {
        error = std::string(secure ? "an HTTPS server" : "a server on " + host + " (not loopback)") +
                " needs its own signing key (--signing-key-file or UPDRAFT_SERVER_SIGNING_KEY); "
                "the local default is public";
        return false;
    }
    return true;
}

// Accepts up to 1024 bytes (not characters) without ASCII control characters, so a value stays on
// one line when listed. The cast matters where char is signed: the UTF-8 byte 0xC3 would compare
// as -61, below 0x20, and accented text would be refused.
bool isConfigValue(const std::string& value) {
    if (value.size() > 1024) return false;
    for (char c : value)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
    return true;
}

// Runs the requested administration steps in a fixed order, whatever their order on the command
// line: configuration, scores, bans, tokens, identities, backup, report. Returns 2 for unusable
// configuration input, 1 when an account or identity step changed nothing or the chart could not
// be written, and 0 otherwise. Exceptions are left to main, which turns them into exit status 1.
int runAdminCommand(const CommandLine& line, Store& store, SqliteStore* sqlite) {
    std::vector<std::pair<std::string, std::string>> changes = line.setConfig;
    if (!line.configFile.empty()) {
        std::ifstream in(line.configFile);
        // With exceptions turned off, a parse failure yields a discarded value, which is not an
        // object; a missing file, broken JSON and a top-level array therefore all end in the same
        // message.
        nlohmann::json file = nlohmann::json::parse(in, nullptr, false);
        if (!file.is_object()) {
            std::cerr << "updraft-server: " << line.configFile << " is not a JSON object" << std::endl;
            return 2;
        }
        for (const auto& [key, value] : file.items()) {
            if (!value.is_string()) {
                std::cerr << "updraft-server: the value of " << key << " is not a string" << std::endl;
                return 2;
            }
            // File entries go after those of the command line and are applied in that order, so
            // for a key given in both places the file's value is set last.
            changes.emplace_back(key, value.get<std::string>());
        }
    }
    // Every entry is checked before the first one is stored, so one bad key or value leaves the
    // configuration as it was.
    for (const auto& [key, value] : changes) {
        if (!isWord(key, 64) || !isConfigValue(value)) {
            std::cerr << "updraft-server: bad configuration entry " << key << std::endl;
            return 2;
        }
    }
    for (const auto& [key, value] : changes) store.setConfig(key, value);
    // Removal follows setting, so a key named in both ends up removed. A key that does not exist
    // is only mentioned and leaves the exit status alone, unlike the account steps below.
    for (const auto& key : line.removeConfig)
        if (!store.removeConfig(key)) std::cerr << "updraft-server: no configuration key " << key << std::endl;
    if (line.listConfig)
        for (const auto& entry : store.config()) std::cout << entry.key << " = " << entry.value << "\n";
    int64_t now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    int status = 0;
    // A step without effect sets the status to 1 but does not stop the ones after it: of two
    // accounts to ban, one banned already, the other is still banned and the command exits with 1.
    auto report = [&](bool changed, const std::string& done, const std::string& nothing) {
        std::cout << (changed ? done : nothing) << std::endl;
        if (!changed) status = 1;
    };
    for (int64_t id : line.removeScores) {
        int removed = store.removeScores(id);
        report(removed > 0, "removed the scores of account " + std::to_string(id),
               "account " + std::to_string(id) + " has no scores");
    }
    for (int64_t id : line.ban)
        report(store.setBanned(id, true, now), "banned account " + std::to_string(id),
               "account " + std::to_string(id) + " does not exist or is banned already");
    for (int64_t id : line.unban)
        report(store.setBanned(id, false, now), "lifted the ban of account " + std::to_string(id),
               "account " + std::to_string(id) + " is not banned");
    for (int64_t id : line.revokeTokens) {
        int revoked = store.revokeTokens(id);
        report(revoked > 0, "revoked " + std::to_string(revoked) + " tokens of account " + std::to_string(id),
               "account " + std::to_string(id) + " has no tokens");
    }
    for (const auto& [platform, platformId] : line.unlink)
        report(store.unlinkIdentity(platform, platformId), "unlinked " + platform + ":" + platformId,
               "no identity " + platform + ":" + platformId);
    if (!line.backupFile.empty() && sqlite) {
        sqlite->backup(line.backupFile);
        std::cout << "backup written to " << line.backupFile << std::endl;
    }
    if (line.report) {
        RunEndReport report = buildRunEndReport(store.analyticsLines("engine", "gameOver"));
        std::cout << runEndReportText(report) << std::flush;
        if (!line.reportSvg.empty()) {
            std::ofstream chart(line.reportSvg, std::ios::binary | std::ios::trunc);
            chart << runEndReportSvg(report);
            // Closed by hand before the check, because buffered bytes may reach the disk only now;
            // a full disk would otherwise show up in the destructor, where nobody sees it.
            chart.close();
            if (!chart) {
                std::cerr << "updraft-server: cannot write the chart to " << line.reportSvg << std::endl;
                return 1;
            }
            std::cout << "chart written to " << line.reportSvg << std::endl;
        }
    }
    return status;
}

} // namespace

// Sets up in an order that matters: options and key first, then the signal mask, the served
// folders, the store, and at last the server with its signal thread. An administration command
// leaves the path as soon as the store is open. Exit status 2 means unusable arguments or
// settings, 1 a failure while starting or serving, 0 an orderly end.
int main(int argc, char** argv) {
    // Standard error must not wait on standard output (tied, every error line would flush it,
    // and a stalled reader of the access log would stall every error line with it).
    std::cerr.tie(nullptr);
    // Each connection is a descriptor: take all the process may have (the soft limit is often
    // far below the hard one).
    if (rlimit files{}; getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
    std::string error;
    auto line = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!line) {
        std::cerr << "updraft-server: " << error << std::endl;
        return 2;
    }
    if (line->help) {
        std::cout << usage();
        return 0;
    }
    GameApi::Options apiOptions;
    // Administration commands work on the store alone, so they run without a signing key.
    if (!line->isAdminCommand() && !readSigningKey(*line, apiOptions.signingKey, error)) {
        std::cerr << "updraft-server: " << error << std::endl;
        return 2;
    }
    apiOptions.failedAuthLimit = line->failedAuthLimit;
    apiOptions.signupLimit = line->signupLimit;
    apiOptions.scoreLimit = line->scoreLimit;
    apiOptions.analyticsAddressLimit = line->analyticsAddressLimit;
    apiOptions.analyticsEventCap = line->analyticsEventCap;
    apiOptions.analyticsRetentionDays = line->analyticsRetentionDays;
    apiOptions.progressLimit = line->progressLimit;
    apiOptions.signinIdentityLimit = line->signinIdentityLimit;
    apiOptions.signinAddressLimit = line->signinAddressLimit;
    // Widened before multiplying: in 32-bit arithmetic anything above 24855 days would overflow,
    // as 24856 * 86400 is 2147558400.
    apiOptions.tokenLifetimeSeconds = int64_t{line->tokenLifetimeDays} * 24 * 3600;
    apiOptions.acceptUnprovedIdentities = line->acceptUnprovedIdentities;
    apiOptions.publishSigningKey = !line->webRoot.empty();
    apiOptions.verifiers = std::make_shared<IdentityVerifiers>(IdentityVerifiers::standard(
        apiOptions.timeWindowSeconds,
        std::set<std::string>(line->desktopProofPlatforms.begin(), line->desktopProofPlatforms.end())));

    // SIGINT and SIGTERM end the server in order and SIGHUP reloads the certificate; a thread
    // of its own waits for them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    // Blocked before this function starts any thread, because new threads inherit the mask. If one
    // thread had these signals unblocked, the kernel could deliver them there, and their default
    // action would end the process instead of waking sigwait.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // A write to a peer or pipe that has closed then fails with EPIPE, an error the writing code
    // can handle, instead of killing the process.
    std::signal(SIGPIPE, SIG_IGN);

    try {
        // The served folders are checked first: a wrong one is refused before any store is made.
        std::unique_ptr<PromoFiles> promoFiles;
        std::unique_ptr<WebFiles> webFiles;
        if (!line->isAdminCommand()) {
            if (!line->promoDir.empty()) promoFiles = std::make_unique<PromoFiles>(line->promoDir);
            if (!line->webRoot.empty()) webFiles = std::make_unique<WebFiles>(line->webRoot);
            // The options carry plain pointers; the owners are declared before the server and so
            // are destroyed after it.
            line->http.promoFiles = promoFiles.get();
            line->http.webFiles = webFiles.get();
        }
        // Exactly one of the two is filled in below. Both are declared ahead of the API and the
        // server, which use the store by reference or pointer, since locals are destroyed in
        // reverse order.
        std::unique_ptr<SqliteStore> sqlite;
        std::unique_ptr<PostgresStore> postgres;
        if (line->storeKind == StoreKind::Postgres) {
            PostgresStore::Options options = line->postgres;
            const char* fromEnvironment = std::getenv("UPDRAFT_SERVER_DATABASE_URL");
            // A URL from the command line wins over the environment.
            if (options.url.empty() && fromEnvironment) options.url = fromEnvironment;
            if (options.url.empty()) {
                std::cerr << "updraft-server: --store postgres needs --database-url or UPDRAFT_SERVER_DATABASE_URL"
                          << std::endl;
                return 2;
            }
            postgres = std::make_unique<PostgresStore>(options);
            // The limiters count in the database, so every server refuses alike.
            apiOptions.sharedCounters = postgres.get();
            line->http.remoteStore = true;
        } else {
            sqlite = std::make_unique<SqliteStore>(line->store);
        }
        Store& store = postgres ? static_cast<Store&>(*postgres) : *sqlite;
        // Leaves before the write check, the logs and the port, so a command needs no free port.
        if (line->isAdminCommand()) return runAdminCommand(*line, store, sqlite.get());
        // A read-only file, a full disk or a read-only database would answer 500 to every
        // write: refuse to start.
        if (!store.canWrite()) {
            std::cerr << "updraft-server: cannot write to "
                      << (postgres ? std::string("the PostgreSQL database") : line->store.file.string())
                      << (postgres ? " (read-only or out of space)" : " (read-only file or folder, or a full disk)")
                      << std::endl;
            return 1;
        }

        // What the server reports while it serves goes through a queue of its own: a log reader
        // that stalls (a full pipe) must never hold up a request, the signal handling or the exit.
        LogQueue diagnostics(STDERR_FILENO);
        auto report = [&diagnostics](const std::string& text) { diagnostics.write(text); };
        apiOptions.log = report;
        line->http.log = report;
        ServerMetrics metrics;
        // Wraps the store so that the time of its calls lands in the metrics; the API gets this
        // wrapper, not the bare store.
        MeasuredStore measured(store, metrics.storeSeconds);
        GameApi api(measured, apiOptions);
        std::unique_ptr<LogQueue> accessLog;
        if (line->accessLog) accessLog = std::make_unique<LogQueue>(STDOUT_FILENO);
        HttpServer server(api, line->http, accessLog.get(), &metrics);
        // Tried before the signal thread exists, so this early return leaves no running thread
        // behind.
        if (!server.bind(error)) {
            std::cerr << "updraft-server: " << error << std::endl;
            return 1;
        }
        std::atomic<bool> stopping{false};
        // Captures locals of this block by reference, so it has to be joined before the block
        // ends.
        std::thread signalWaiter([&] {
            while (true) {
                int received = 0;
                sigwait(&signals, &received);
                // Set already when main sent the signal after serving ended on its own: there is
                // nothing left to stop.
                if (stopping) return;
                if (received == SIGHUP) {
                    std::string reloadError;
                    report(server.reloadCertificate(reloadError) ? "updraft-server: certificate reloaded"
                                                                 : "updraft-server: " + reloadError);
                    continue;
                }
                report("updraft-server: stopping; requests in progress get " + std::to_string(line->http.drainSeconds) +
                       " s");
                // Set before stop(), because run() may return right after it; main then finds the
                // flag set and sends no needless signal.
                stopping = true;
                server.stop();
                return;
            }
        });
        bool secure = !line->http.certificateFile.empty();
        // Browsers give shared memory (the web build's threads) only to secure pages, and plain
        // HTTP counts as secure on loopback alone.
        bool loopbackHost = line->http.host.starts_with("127.") || line->http.host == "::1";
        if (webFiles && !secure && !loopbackHost)
            std::cerr << "updraft-server: the web build needs HTTPS (--cert, --key) to start in a browser that "
                         "reaches this server other than on loopback"
                      << std::endl;
        // Asks the server for its port, since a configured port of 0 is replaced by a free one in
        // bind().
        std::cout << "updraft-server listening on " << (secure ? "https://" : "http://") << line->http.host << ":"
                  << server.port() << std::endl;
        bool served = server.run();
        // The waiter is still waiting when serving ended on its own: wake it.
        if (!stopping.exchange(true)) pthread_kill(signalWaiter.native_handle(), SIGTERM);
        // Also waits out a stop() call still under way in the waiter, before the server it works
        // on is destroyed.
        signalWaiter.join();
        return served ? 0 : 1;
    } catch (const std::exception& e) {
        std::cerr << "updraft-server: " << e.what() << std::endl;
        return 1;
    }
}
