#pragma once

#include "platform/core/Engine.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace updraft {

class HttpTransport;

// One HTTP request as the game builds it.
struct HttpRequest {
    std::string method = "GET"; // "POST" sends `body`; anything else is a GET
    std::string url;
    std::vector<std::string> headers; // "Name: value" lines, added to what the transport sets itself
    std::string body;
    std::string contentType;                   // of the POST body
    std::string extraCaFile;                   // a PEM file whose certificates are trusted besides the system's
    std::chrono::milliseconds totalTimeout{0}; // the whole transfer, connecting included; 0: none
};

// What came back. Filled once, when the transfer has finished.
struct HttpResponse {
    bool isError = false; // no connection, a failed transfer, or a status of 400 or higher
    long status = 0;      // 0 when no answer arrived
    std::string body;
    std::string error; // the client's error text ("401 Unauthorized", "Couldn't connect to server: ...")
    std::string date;  // the answer's Date header, empty when it had none
};

// The Unix seconds of an HTTP date ("Sun, 06 Nov 1994 08:49:37 GMT"); -1 when it is not one.
int64_t parseHttpDate(const std::string& text);

// The main thread's view of one transfer: done once the frame loop has picked up its answer.
class HttpTransfer {
public:
    uint64_t id() const { return transferId; }
    bool isDone() const { return done; }
    bool isCancelled() const { return cancelled; }
    // Valid once isDone().
    const HttpResponse& response() const { return answer; }

private:
    friend class HttpClient;
    uint64_t transferId = 0;
    bool done = false;
    bool cancelled = false;
    HttpResponse answer;
};

// An HTTP client whose transfers run outside the frame loop (libcurl's multi interface on a
// background thread on the desktop, the browser's fetch on the web).
// Everything public is called on the main thread; finished transfers become visible there
// only in beginFrame, so answers are handled inside the frame loop, one at a time.
// TLS certificates and host names are always verified.
class HttpClient : public EngineSystem {
public:
    HttpClient();
    ~HttpClient() override;
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Starts a transfer at once; the handle reports done in a later frame.
    std::shared_ptr<HttpTransfer> start(HttpRequest request);
    // Abandons a transfer: it never reports done. Safe on a finished or cancelled transfer.
    void cancel(HttpTransfer& transfer);
    // Transfers started and neither picked up nor cancelled.
    size_t inFlight() const { return pending.size(); }
    // The same over every client there is (a scripted run ends once the game's answers are in).
    static size_t inFlightInAll();

    // Picks up the transfers that finished since the last frame.
    void beginFrame() override;

    // Blocks until the background thread has finished a transfer that beginFrame has not
    // picked up yet, or until `limit` has passed. For tests and tools that drive frames
    // themselves; the game never blocks on the network.
    bool waitForFinished(std::chrono::milliseconds limit);

private:
    std::unique_ptr<HttpTransport> transport;
    std::map<uint64_t, std::weak_ptr<HttpTransfer>> pending;
    uint64_t nextId = 1;
};

} // namespace updraft
