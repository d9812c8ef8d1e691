// The two event-driven HTTP layers Debian offers, on the same GameApi and store and the same
// load: the server's Asio layer (HttpServer) and libmicrohttpd in its epoll mode with a thread
// pool. The figures chose the layer updraft-server uses.
#include "ServerLoadDriver.h"
#include "Workload.h"

#include "server/http/HttpServer.h"

#include <functional>
#include <microhttpd.h>

namespace updraft::bench {
namespace {

using namespace serverload;

// GameApi behind libmicrohttpd: bodies gathered per request, answers copied out as JSON.
class MicrohttpdServer {
public:
    // Port 0 lets the system choose a free port, which port() reads back. If the start fails,
    // `daemon` stays null, port() gives -1 and runHttpLayers() ends with 1. `this` reaches
    // onRequest() as `self`, so the object must stay where it is while the daemon runs.
    MicrohttpdServer(GameApi& api, unsigned threads) : api(api) {
        daemon = MHD_start_daemon(MHD_USE_EPOLL_INTERNAL_THREAD | MHD_USE_TURBO, 0, nullptr, nullptr, &onRequest, this,
                                  MHD_OPTION_THREAD_POOL_SIZE, threads, MHD_OPTION_CONNECTION_LIMIT, 10000u,
                                  MHD_OPTION_CONNECTION_TIMEOUT, 60u, MHD_OPTION_NOTIFY_COMPLETED, &onCompleted,
                                  nullptr, MHD_OPTION_LISTENING_ADDRESS_REUSE, 0u, MHD_OPTION_END);
    }
    ~MicrohttpdServer() {
        if (daemon) MHD_stop_daemon(daemon);
    }
    int port() const {
        if (!daemon) return -1;
        const MHD_DaemonInfo* info = MHD_get_daemon_info(daemon, MHD_DAEMON_INFO_BIND_PORT);
        return info ? info->port : -1;
    }

private:
    // Called several times for one request: first with `*state` null, then once for each piece of
    // the body, and last with an upload size of 0, when the answer is made. `*state` carries the
    // gathered body between the calls.
    static MHD_Result onRequest(void* self, MHD_Connection* connection, const char* url, const char* method,
                                const char*, const char* upload, size_t* uploadSize, void** state) {
        if (!*state) {
            *state = new std::string;
            return MHD_YES;
        }
        auto* body = static_cast<std::string*>(*state);
        if (*uploadSize > 0) {
            // A body may reach 256 KiB; one byte more returns MHD_NO, which closes the connection
            // without an answer. Setting the size to 0 below tells the library that the whole
            // piece was taken.
            if (body->size() + *uploadSize > 256 * 1024) return MHD_NO;
            body->append(upload, *uploadSize);
            *uploadSize = 0;
            return MHD_YES;
        }
        ApiRequest request;
        request.method = method;
        request.path = url;
        request.body = *body;
        if (const char* authorization = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, "Authorization"))
            request.authorization = authorization;
        // drive() and the held connections come over loopback only, so the address is fixed.
        request.remoteAddress = "127.0.0.1";
        ApiResponse answer = static_cast<MicrohttpdServer*>(self)->api.handle(request);
        std::string text = answer.body.dump();
        // `text` ends with this call, but the response may be sent later, so the library needs its
        // own copy.
        MHD_Response* response = MHD_create_response_from_buffer(text.size(), text.data(), MHD_RESPMEM_MUST_COPY);
        MHD_add_response_header(response, "Content-Type", "application/json");
        MHD_Result queued = MHD_queue_response(connection, static_cast<unsigned>(answer.status), response);
        // Gives up this function's reference; a queued response keeps the library's own until it
        // is sent.
        MHD_destroy_response(response);
        return queued;
    }
    static void onCompleted(void*, MHD_Connection*, void** state, MHD_RequestTerminationCode) {
        // Frees the body allocated on the first call; deleting null is harmless if there was none.
        delete static_cast<std::string*>(*state);
        *state = nullptr;
    }

    GameApi& api;
    MHD_Daemon* daemon = nullptr;
};

long measure(const char* layer, int port, const std::vector<std::string>& tokens) {
    auto board = boardRequest(tokens);
    std::printf("-- %s\n", layer);
    // Warm-up, its results dropped.
    drive(port, 0, board);
    Results flat = drive(port, 0, board);
    report("top-25 boards, flat out", flat);
    Results paced = drive(port, 20000, board);
    report("top-25 boards at 20,000 req/s", paced);
    // Held until measure() returns, so both the new clients' waits and the last paced run meet
    // these 2,000 connections.
    HeldConnections held(port, 1000, 1000);
    std::printf("held open: %zu slow-header and %zu idle kept-alive connections\n", held.slowCount(), held.idleCount());
    Results waits = newClientWaits(port, 20);
    report("a new client's wait while they are held", waits);
    Results pacedHeld = drive(port, 20000, board);
    report("top-25 boards at 20,000 req/s while held", pacedHeld);
    return flat.failures + paced.failures + waits.failures + pacedHeld.failures;
}

int runHttpLayers() {
    // Client and server share this process, so each connection takes two descriptors: 2,000 held
    // and 32 driving make over 4,000.
    raiseDescriptorLimit();
    SeededStore seeded;
    GameApi api(*seeded.store, loadApiOptions());
    constexpr unsigned threads = 8;
    {
        HttpServer::Options options;
        options.port = 0;
        options.threads = threads;
        // All clients share one address, so the limit must exceed the 2,032 connections open at
        // once.
        options.maxConnectionsPerAddress = 5000;
        options.headerTimeoutSeconds = 60;
        options.idleTimeoutSeconds = 60;
        HttpServer server(api, options);
        std::string error;
        if (!server.bind(error)) return 1;
        // bind() comes first because measure() needs the chosen port; stop() must come before
        // join(), which waits for run() to return.
        std::thread serving([&] { server.run(); });
        measure("Asio (HttpServer), 8 threads", server.port(), seeded.tokens);
        server.stop();
        serving.join();
    }
    {
        MicrohttpdServer server(api, threads);
        if (server.port() <= 0) return 1;
        measure("libmicrohttpd, epoll, pool of 8 threads", server.port(), seeded.tokens);
    }
    return 0;
}

RegisterWorkload httpLayers("http-layers", "the Asio and libmicrohttpd HTTP layers on the same API, store and load",
                            runHttpLayers);

} // namespace
} // namespace updraft::bench
