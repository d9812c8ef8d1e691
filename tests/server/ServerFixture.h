#pragma once

#include "server/api/GameApi.h"
#include "server/http/HttpServer.h"
#include "server/http/ServerMetrics.h"
#include "server/store/SqliteStore.h"
#include "support/TempDir.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <thread>

namespace updraft::server::test {

inline constexpr const char* testSigningKey = "test-signing-key-0123456";
// A Wednesday, 2025-12-24 12:00:00 UTC.
inline constexpr int64_t wednesdayNoon = 1766577600;

struct Answer {
    int status = 0;
    nlohmann::json body;
};

// A real updraft-server on a loopback port, in this process, with its own store and a clock
// that the test sets.
class ServerFixture {
public:
    // The store's file is the fixture's own, whatever `store` names.
    explicit ServerFixture(HttpServer::Options http = {}, GameApi::Options api = {}, SqliteStore::Options store = {});
    ~ServerFixture();

    std::atomic<int64_t> clock{wednesdayNoon};
    ServerMetrics metrics;
    SqliteStore& store() { return *sqlite; }
    int port() const { return boundPort; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port()); }

    Answer post(const std::string& path, std::map<std::string, std::string> fields, const std::string& token = {});
    Answer get(const std::string& path, std::map<std::string, std::string> fields, const std::string& token = {});
    // Sends a raw body (already form-encoded) as a POST.
    Answer postRaw(const std::string& path, const std::string& body, const std::string& token = {});
    // Adds "time" (the fixture's clock unless given) and "hash" the way the game signs.
    Answer postSigned(const std::string& path, std::map<std::string, std::string> fields, const std::string& token);

    // A new anonymous account's token.
    std::string login();

    // The server goes away (its port refuses connections) and comes back on the same port
    // with the same store.
    void stopServing();
    void startServing();

private:
    updraft::test::TempDir folder;
    std::unique_ptr<SqliteStore> sqlite;
    std::unique_ptr<GameApi> api;
    std::unique_ptr<HttpServer> server;
    std::thread serving;
    HttpServer::Options httpOptions;
    int boundPort = 0;
};

std::string signatureOf(const std::map<std::string, std::string>& fields, const std::string& key = testSigningKey);

} // namespace updraft::server::test
