#pragma once

#include "platform/net/HttpClient.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace updraft {

// What moves an HttpClient's requests: libcurl on a background thread in the desktop build,
// the browser's fetch in the web build. The client calls submit and cancel on the main
// thread; the transport publishes each finished transfer once, from whatever thread it
// finished on, and the client takes them in its beginFrame.
class HttpTransport {
public:
    virtual ~HttpTransport() = default;

    virtual void submit(uint64_t id, HttpRequest request) = 0;
    // The transfer stops if it still runs; it may still be published once, and is then ignored.
    virtual void cancel(uint64_t id) = 0;

    std::vector<std::pair<uint64_t, HttpResponse>> takeFinished();
    bool waitForFinished(std::chrono::milliseconds limit);

protected:
    void publish(uint64_t id, HttpResponse response);

private:
    std::mutex lock;
    std::condition_variable finishedSignal;
    std::vector<std::pair<uint64_t, HttpResponse>> finished;
};

// The build's transport.
std::unique_ptr<HttpTransport> makeHttpTransport();

// An answer larger than this is a fault of the server; the transfer fails instead of
// filling the memory.
constexpr size_t maximumHttpBodyBytes = 32u * 1024u * 1024u;

} // namespace updraft
