#pragma once

#include "server/api/GameApi.h"
#include "server/http/LogQueue.h"
#include "server/http/ServerMetrics.h"
#include "server/promo/PromoFiles.h"
#include "server/web/WebFiles.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace updraft::server {

// The HTTP(S) side of updraft-server: an event-driven server on Asio, a few threads serving any
// number of connections, every request read by HttpRequestParser and handed to GameApi (its
// answers JSON), or, under /promo/ when a promotion folder is served, to PromoFiles, or, when a
// web build is served, every path outside the API's to WebFiles. Slow or idle clients cost a
// socket and a timer, never a thread.
class HttpServer {
public:
    struct Options {
        std::string host = "127.0.0.1";
        int port = 8787;             // 0: any free port (see port())
        std::string certificateFile; // both set: HTTPS
        std::string keyFile;
        size_t threads = 4; // event-loop threads (requests that only read run on them)
        // Threads for the requests that may wait for a store write: many writes waiting at once
        // are committed together, and a waiting write holds up no event loop.
        size_t writeThreads = 64;
        // The store answers over the network (PostgreSQL): a read waits for its round trips as
        // a write waits for its commit, so reads run on the write threads too and the event
        // loops stay free for the connections (measured: one server's boards went from 7,100
        // to 14,300 a second; with reads on its 4 event loops, each waited out its round trips).
        bool remoteStore = false;
        int headerTimeoutSeconds = 10; // from a request's first byte until it is whole
        int idleTimeoutSeconds = 30;   // a kept-alive connection waiting for its next request
        int writeTimeoutSeconds = 10;
        size_t maxConnectionsPerAddress = 256;
        size_t maxConnections = 20000;
        size_t maxBodyBytes = 256 * 1024; // larger bodies get 413, checked before they are read
        size_t maxHeadBytes = 16 * 1024;  // a larger request line and headers get 431
        int drainSeconds = 10;            // on stop, requests in progress get this long to finish
        // Peers whose X-Forwarded-For names the client (a load balancer in front).
        std::vector<std::string> trustedProxies;
        int backlog = 1024;
        // Where a request that failed inside the server is reported; standard error when empty.
        std::function<void(const std::string&)> log;
        // The Unix seconds the Date header reports: the clock GameApi checks signed times with.
        std::function<int64_t()> clock; // the system clock when empty
        // The promotion folder served under /promo/ (--promo-dir); none when null. Not owned.
        const PromoFiles* promoFiles = nullptr;
        // The web build served at the root (--web-root); none when null. Not owned.
        const WebFiles* webFiles = nullptr;
    };

    HttpServer(GameApi& api, Options options, LogQueue* accessLog = nullptr, ServerMetrics* metrics = nullptr);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Loads the certificate (HTTPS) and binds the listening socket, without SO_REUSEPORT: a port
    // in use is an error, never a second server sharing it. False with `error` set on failure.
    bool bind(std::string& error);
    // The bound port.
    int port() const;
    // Serves until stop() and the drain that follows; false if serving failed.
    bool run();
    // Stops accepting, closes idle connections, lets requests in progress finish (their
    // connections then close) and ends run() once all are gone or the drain time is over.
    void stop();
    // Loads the certificate and key again (after a renewal); connections made from now on use
    // them. False with `error` set (the old ones stay) when they cannot be loaded.
    bool reloadCertificate(std::string& error);

    class Impl;

private:
    std::unique_ptr<Impl> impl;
};

} // namespace updraft::server
