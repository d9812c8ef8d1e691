// The web build's HTTP transport: every request goes through the browser's fetch, on the main
// thread, and its answer comes back in a later turn of the browser's event loop.
#include "platform/net/HttpStatus.h"
#include "platform/net/HttpTransport.h"

#include <cstdlib>
#include <emscripten.h>
#include <set>
#include <string>

namespace updraft {
namespace {

class FetchTransport;

// The transports alive; an answer for one already gone is dropped.
std::set<FetchTransport*>& liveTransports() {
    // Created at the first call. Entries are compared by address alone, so a pointer can be looked
    // up even after its object is gone.
    static std::set<FetchTransport*> live;
    return live;
}

// Starts fetch(url) for transfer `id` of `transport`. `headers` holds "Name: value" lines,
// separated by '\n'. The answer arrives through updraft_fetch_finished.
// clang-format off
EM_JS(void, updraft_fetch_start, (void* transport, double id, const char* method, const char* url,
                                  const char* headers, const char* body, int bodyBytes, int timeoutMs,
                                  int maximumBytes), {
    const request = { method: UTF8ToString(method), headers: new Headers(), redirect: 'follow',
                      credentials: 'same-origin', cache: 'no-store' };
    for (const line of UTF8ToString(headers).split('\n')) {
        // For "Accept: text/html" the colon is at 6: the name is what stands before it, the value
        // what follows, trimmed. The empty piece after the last '\n' has no colon and is skipped.
        const colon = line.indexOf(':');
        if (colon > 0) request.headers.append(line.slice(0, colon).trim(), line.slice(colon + 1).trim());
    }
    if (request.method === 'POST') request.body = HEAPU8.slice(body, body + bodyBytes);
    const controller = new AbortController();
    request.signal = controller.signal;
    let timedOut = false;
    const timer = timeoutMs > 0 ? setTimeout(() => { timedOut = true; controller.abort(); }, timeoutMs) : 0;
    Module.updraftFetches = Module.updraftFetches || new Map();
    const key = transport + ':' + id;
    Module.updraftFetches.set(key, controller);
    const toHeap = (bytes) => {
        const at = _malloc(bytes.length + 1);
        HEAPU8.set(bytes, at);
        HEAPU8[at + bytes.length] = 0;
        return at;
    };
    const text = (value) => toHeap(new TextEncoder().encode(value));
    const finish = (status, phrase, bytes, date, error) => {
        clearTimeout(timer);
        if (!Module.updraftFetches.delete(key)) return; // cancelled
        const bodyAt = toHeap(bytes);
        _updraft_fetch_finished(transport, id, status, text(phrase), bodyAt, bytes.length, text(date), text(error));
    };
    fetch(UTF8ToString(url), request)
        .then(async (response) => {
            const bytes = new Uint8Array(await response.arrayBuffer());
            if (bytes.length > maximumBytes)
                finish(response.status, response.statusText, new Uint8Array(0), '',
                       'The answer is larger than ' + maximumBytes + ' bytes');
            else
                finish(response.status, response.statusText, bytes, response.headers.get('Date') || '', '');
        })
        .catch((failure) => {
            const why = timedOut ? 'Operation timed out after ' + timeoutMs + ' milliseconds'
                                 : "Couldn't connect to server: " + (failure && failure.message || failure);
            finish(0, '', new Uint8Array(0), '', why);
        });
});

// The key is removed before the abort. The abort makes the fetch fail, and finish() then finds no
// key and stays silent; with the key still there, the cancelled transfer would be reported as a
// connection error.
EM_JS(void, updraft_fetch_cancel, (void* transport, double id), {
    const key = transport + ':' + id;
    const controller = Module.updraftFetches && Module.updraftFetches.get(key);
    if (!controller) return;
    Module.updraftFetches.delete(key);
    controller.abort();
});
// clang-format on

class FetchTransport final : public HttpTransport {
public:
    // Registered by address, which is also what the page's script hands back with each answer.
    FetchTransport() { liveTransports().insert(this); }
    ~FetchTransport() override {
        liveTransports().erase(this);
        // Aborts what is still under way, so the browser does not go on loading answers nobody
        // will take.
        for (uint64_t id : running) updraft_fetch_cancel(this, static_cast<double>(id));
    }

    void submit(uint64_t id, HttpRequest request) override {
        std::string headers;
        // Each header ends in '\n', the separator at which the script splits them again.
        for (const std::string& header : request.headers) headers += header + "\n";
        // Any method other than "POST" is sent as GET, and then neither the content type nor the
        // body goes along.
        std::string method = request.method == "POST" ? "POST" : "GET";
        if (method == "POST" && !request.contentType.empty()) headers += "Content-Type: " + request.contentType + "\n";
        // finished() publishes only ids found here, so the transfer has to be entered for its
        // answer to count.
        running.insert(id);
        // The script copies the strings and the body before this call returns, so the locals and
        // the request may end with the function. The id travels as a double, which holds whole
        // numbers exactly up to 2^53. A timeout of 0 or less sets no timer.
        updraft_fetch_start(this, static_cast<double>(id), method.c_str(), request.url.c_str(), headers.c_str(),
                            request.body.data(), static_cast<int>(request.body.size()),
                            static_cast<int>(request.totalTimeout.count()), static_cast<int>(maximumHttpBodyBytes));
    }

    void cancel(uint64_t id) override {
        // An id that is unknown, already answered or already cancelled is not in the set, and
        // nothing happens.
        if (running.erase(id) > 0) updraft_fetch_cancel(this, static_cast<double>(id));
    }

    void finished(uint64_t id, HttpResponse response) {
        // Erasing is also the test: a transfer is published at most once, and not at all after
        // cancel().
        if (running.erase(id) > 0) publish(id, std::move(response));
    }

private:
    // Ids submitted and neither answered nor cancelled yet.
    std::set<uint64_t> running;
};

} // namespace

std::unique_ptr<HttpTransport> makeHttpTransport() { return std::make_unique<FetchTransport>(); }

} // namespace updraft

// Called from the fetch above with the answer; takes the strings and the body it was handed.
extern "C" EMSCRIPTEN_KEEPALIVE void updraft_fetch_finished(void* transport, double id, int status, char* phrase,
                                                            char* body, int bodyBytes, char* date, char* error) {
    using namespace updraft;
    HttpResponse response;
    response.status = status;
    // The length is given explicitly, so a body with zero bytes in it arrives whole.
    response.body.assign(body, static_cast<size_t>(bodyBytes));
    response.date = date;
    std::string failure = error;
    // A failure text outranks the status: an answer over the size limit may carry status 200 and
    // still counts as an error, with an empty body. With no text, a 404 becomes an error through
    // its status and keeps its body.
    if (!failure.empty()) {
        response.isError = true;
        response.error = failure;
    } else if (status >= 400) {
        response.isError = true;
        response.error = statusErrorText(status, phrase);
    }
    // The script allocated these four with malloc and leaves them to this function; they are freed
    // only now because the phrase is still read just above.
    std::free(phrase);
    std::free(body);
    std::free(date);
    std::free(error);
    auto* target = static_cast<FetchTransport*>(transport);
    // The pointer is looked up before it is used, as the transport may have been destroyed while
    // the answer was on its way.
    if (liveTransports().count(target)) target->finished(static_cast<uint64_t>(id), std::move(response));
}
