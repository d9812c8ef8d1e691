/*
 * Runs HTTP transfers through libcurl on one background thread and hands their outcomes over with
 * publish(). submit() and cancel() only fill queues and wake the thread; its loop empties the
 * queues, starts or drops transfers, lets curl work and collects what has finished. An Active owns
 * the handle, headers and buffers of one transfer and is the user pointer of the curl callbacks,
 * so it must stay at one address until its handle has left the multi handle. A transfer cancelled
 * while running publishes nothing.
 */
#include "platform/net/HttpStatus.h"
#include "platform/net/HttpTransport.h"

#include <curl/curl.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <cctype>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace updraft {
namespace {

// curl's global set-up must be complete before other curl calls, and call_once makes concurrent
// first callers wait for it.
void initialiseCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// One transfer as the background thread sees it.
struct Active {
    uint64_t id = 0;
    // Kept for the whole transfer: the certificate callback reads the CA file's path from it
    // during connection set-up.
    HttpRequest request;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string body;
    std::string statusPhrase;
    std::string date;
    bool tooLarge = false;
    // curl writes here while the handle lives, so the buffer has to last as long as the handle.
    char errorBuffer[CURL_ERROR_SIZE] = {};

    // The handle goes first because it still points at the header list. It must already be out of
    // the multi handle, or never have been added.
    ~Active() {
        if (easy) curl_easy_cleanup(easy);
        if (headers) curl_slist_free_all(headers);
    }
};

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* active = static_cast<Active*>(user);
    size_t bytes = size * count;
    // Checked before appending, so the body never grows past the limit; a body of exactly the
    // limit passes. The flag lets responseOf() name the real cause instead of curl's write error.
    if (active->body.size() + bytes > maximumHttpBodyBytes) {
        active->tooLarge = true;
        return 0; // ends the transfer with a write error
    }
    active->body.append(data, bytes);
    return bytes;
}

// Keeps the reason phrase of the final status line ("HTTP/1.1 401 Unauthorized").
size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto* active = static_cast<Active*>(user);
    // curl passes one complete header line per call, with its line ending and without a
    // terminating zero.
    std::string_view line(data, size * count);
    auto isDate = [](std::string_view l) {
        if (l.size() < 5) return false;
        // Header names ignore case: "Date:" and "date:" both match.
        for (size_t i = 0; i < 4; ++i)
            if (std::tolower(static_cast<unsigned char>(l[i])) != "date"[i]) return false;
        return l[4] == ':';
    };
    if (isDate(line)) {
        std::string_view value = line.substr(5);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
        while (!value.empty() && (value.back() == '\r' || value.back() == '\n' || value.back() == ' '))
            value.remove_suffix(1);
        active->date = value;
    }
    // A status line opens a new response, for example the final one after an interim 100, so
    // whatever the earlier one left is cleared.
    if (line.starts_with("HTTP/")) {
        active->statusPhrase.clear();
        active->date.clear();
        size_t first = line.find(' ');
        // In "HTTP/1.1 401 Unauthorized" the blanks are at 8 and 12 and the phrase starts at 13.
        // Without a second blank the phrase stays empty.
        size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
        if (second != std::string_view::npos) {
            std::string_view phrase = line.substr(second + 1);
            while (!phrase.empty() && (phrase.back() == '\r' || phrase.back() == '\n')) phrase.remove_suffix(1);
            active->statusPhrase = phrase;
        }
    }
    // Any other count would make curl abort the transfer.
    return size * count;
}

// Adds the certificates of the request's extra CA file to this connection's trust store.
CURLcode addExtraCertificates(CURL*, void* sslContext, void* user) {
    auto* active = static_cast<Active*>(user);
    FILE* file = std::fopen(active->request.extraCaFile.c_str(), "r");
    // Any result but CURLE_OK fails the connection, so a CA file that cannot be opened ends the
    // request rather than being ignored.
    if (!file) return CURLE_SSL_CACERT_BADFILE;
    // The store still belongs to the SSL context and must not be freed here.
    X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(sslContext));
    int added = 0;
    while (X509* certificate = PEM_read_X509(file, nullptr, nullptr, nullptr)) {
        if (X509_STORE_add_cert(store, certificate) == 1) ++added;
        // The trust store holds its own reference to an added certificate, so this one is released
        // either way.
        X509_free(certificate);
    }
    std::fclose(file);
    return added > 0 ? CURLE_OK : CURLE_SSL_CACERT_BADFILE;
}

// Moves the body and date out, so it can run once per transfer, and needs the easy handle still
// alive.
HttpResponse responseOf(Active& active, CURLcode code) {
    HttpResponse response;
    response.body = std::move(active.body);
    response.date = std::move(active.date);
    curl_easy_getinfo(active.easy, CURLINFO_RESPONSE_CODE, &response.status);
    if (code != CURLE_OK) {
        response.isError = true;
        if (active.tooLarge)
            response.error = "The answer is larger than " + std::to_string(maximumHttpBodyBytes) + " bytes";
        else if (active.errorBuffer[0])
            response.error = active.errorBuffer;
        else
            response.error = curl_easy_strerror(code);
    } else if (response.status >= 400) {
        // curl counts a 404 as a completed transfer because CURLOPT_FAILONERROR is not set. It
        // becomes an error here, with the body kept for the caller.
        response.isError = true;
        response.error = statusErrorText(response.status, active.statusPhrase);
    }
    return response;
}

// libcurl's multi interface on a background thread: it owns the multi handle and every easy
// handle, and talks to the main thread only through the queues below, under `queueLock`.
class CurlTransport final : public HttpTransport {
public:
    CurlTransport() {
        initialiseCurlOnce();
        multi = curl_multi_init();
        // Started last, since loop() uses the multi handle at once.
        thread = std::thread([this] { loop(); });
    }

    // The handles belong to the background thread, so they are touched only after the join.
    // Transfers still queued or running are dropped without a response.
    ~CurlTransport() override {
        {
            std::lock_guard guard(queueLock);
            quitting = true;
        }
        curl_multi_wakeup(multi);
        thread.join();
        for (auto& [id, active] : running) curl_multi_remove_handle(multi, active->easy);
        running.clear();
        curl_multi_cleanup(multi);
    }

    void submit(uint64_t id, HttpRequest request) override {
        auto active = std::make_unique<Active>();
        active->id = id;
        active->request = std::move(request);
        {
            std::lock_guard guard(queueLock);
            // The curl handle is not created here but in begin(), on the background thread.
            toStart.push_back(std::move(active));
        }
        curl_multi_wakeup(multi);
    }

    void cancel(uint64_t id) override {
        {
            std::lock_guard guard(queueLock);
            toCancel.push_back(id);
        }
        curl_multi_wakeup(multi);
    }

private:
    std::mutex queueLock;
    std::deque<std::unique_ptr<Active>> toStart;
    std::vector<uint64_t> toCancel;
    bool quitting = false;

    CURLM* multi = nullptr;
    std::map<uint64_t, std::unique_ptr<Active>> running; // thread-only
    std::thread thread;

    void loop() {
        for (;;) {
            std::deque<std::unique_ptr<Active>> starting;
            std::vector<uint64_t> cancelling;
            {
                // The lock covers only the swaps; curl works without it, so submit() and cancel()
                // do not wait for network activity.
                std::lock_guard guard(queueLock);
                if (quitting) return;
                starting.swap(toStart);
                cancelling.swap(toCancel);
            }
            // Starts come before cancels, so a transfer submitted and cancelled between two passes
            // is found in `running` and removed.
            for (auto& active : starting) begin(std::move(active));
            for (uint64_t id : cancelling) {
                auto it = running.find(id);
                // The transfer has already finished or could not be started.
                if (it == running.end()) continue;
                curl_multi_remove_handle(multi, it->second->easy);
                running.erase(it);
            }
            int stillRunning = 0;
            curl_multi_perform(multi, &stillRunning);
            collectFinished();
            // Sleeps until there is socket activity, a curl timer, a wakeup or 1000 ms have
            // passed. A wakeup sent before this call makes it return at once, so work queued since
            // the swap is not left waiting.
            curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
    }

    void begin(std::unique_ptr<Active> active) {
        CURL* easy = curl_easy_init();
        active->easy = easy;
        const HttpRequest& request = active->request;
        curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        // Keeps curl from using signals for timeouts, which is unsafe with several threads.
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        // 2 demands that the certificate matches the host name.
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, active->errorBuffer);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, onBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, active.get());
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, onHeader);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, active.get());
        // Lets collectFinished() get from curl's handle back to the Active.
        curl_easy_setopt(easy, CURLOPT_PRIVATE, active.get());
        // With zero no limit is set, and curl's default is no total timeout.
        if (request.totalTimeout.count() > 0)
            curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(request.totalTimeout.count()));
        if (!request.extraCaFile.empty()) {
            curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, addExtraCertificates);
            curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, active.get());
            // The shared, cached trust store must not pick up this request's extra certificates.
            curl_easy_setopt(easy, CURLOPT_CA_CACHE_TIMEOUT, 0L);
        }
        for (const std::string& header : request.headers)
            active->headers = curl_slist_append(active->headers, header.c_str());
        if (request.method == "POST") {
            curl_easy_setopt(easy, CURLOPT_POST, 1L);
            // The size must be set before COPYPOSTFIELDS, which copies that many bytes; otherwise
            // curl would stop at the first zero byte of the body.
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
            curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, request.body.c_str());
            if (!request.contentType.empty())
                active->headers = curl_slist_append(active->headers, ("Content-Type: " + request.contentType).c_str());
            // No "Expect: 100-continue" round trip before larger bodies.
            active->headers = curl_slist_append(active->headers, "Expect:");
        } else {
            // Any method other than "POST" is sent as GET.
            curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        }
        // curl keeps the pointer and does not copy the list, so the Active frees it only after the
        // handle.
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, active->headers);
        uint64_t id = active->id;
        // A failed start still publishes a response, so the caller is not left waiting; the Active
        // frees the handle on return.
        if (curl_multi_add_handle(multi, easy) != CURLM_OK) {
            HttpResponse failed;
            failed.isError = true;
            failed.error = "The transfer could not be started";
            publish(id, std::move(failed));
            return;
        }
        running.emplace(id, std::move(active));
    }

    void collectFinished() {
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            Active* active = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &active);
            // Read before the handle is removed, because the removal invalidates the message.
            CURLcode code = message->data.result;
            curl_multi_remove_handle(multi, message->easy_handle);
            auto it = running.find(active->id);
            if (it == running.end()) continue;
            uint64_t id = active->id;
            // The response is built and the id copied before erase() destroys the Active and its
            // handle.
            HttpResponse response = responseOf(*active, code);
            running.erase(it);
            publish(id, std::move(response));
        }
    }
};

} // namespace

std::unique_ptr<HttpTransport> makeHttpTransport() { return std::make_unique<CurlTransport>(); }

} // namespace updraft
