/*
 * Holds each request on its handler's thread until release(), then forwards it with a new client
 * and copies back the status, body and content type. `released` is guarded by `lock`, while
 * `arrived` is atomic because received() reads it without the lock.
 */
#include "LateRelay.h"

namespace updraft::test {

LateRelay::LateRelay(int serverPortNumber, Intercept interceptRequest)
    : serverPort(serverPortNumber), intercept(std::move(interceptRequest)) {
    auto handler = [this](const httplib::Request& request, httplib::Response& response) { relay(request, response); };
    server.Post(".*", handler);
    server.Get(".*", handler);
    // Bound before the thread starts, so url() has its port once the constructor returns.
    port = server.bind_to_any_port("127.0.0.1");
    serving = std::thread([this] { server.listen_after_bind(); });
}

LateRelay::~LateRelay() {
    // Waiting handlers must be let go first, or the server could not finish and join() would hang.
    release();
    server.stop();
    serving.join();
}

void LateRelay::release() {
    std::lock_guard guard(lock);
    released = true;
    opened.notify_all();
}

void LateRelay::relay(const httplib::Request& request, httplib::Response& response) {
    ++arrived;
    {
        // The lock ends with this block, so released requests are forwarded side by side.
        std::unique_lock guard(lock);
        opened.wait(guard, [this] { return released; });
    }
    std::string body = request.body;
    if (intercept && intercept(request, body, response)) return;
    httplib::Client client("127.0.0.1", serverPort);
    httplib::Headers headers;
    if (request.has_header("Authorization"))
        headers.emplace("Authorization", request.get_header_value("Authorization"));
    std::string target = request.target.empty() ? request.path : request.target;
    httplib::Result answer = request.method == "GET" ? client.Get(target.c_str(), headers)
                                                     : client.Post(target.c_str(), headers, body,
                                                                   request.get_header_value("Content-Type").c_str());
    if (!answer) {
        response.status = 502;
        return;
    }
    response.status = answer->status;
    response.set_content(answer->body, answer->get_header_value("Content-Type").c_str());
}

} // namespace updraft::test
