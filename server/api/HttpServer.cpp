/*
 * Runs a cpp-httplib server, plain or over TLS, that turns each request it routes into an
 * ApiRequest for GameApi and sends the answer back as JSON. The constructor chooses the server
 * type and installs the settings and handlers, but opens no socket. A successful bind() has to
 * come before run(), which then blocks its thread until stop() is called from elsewhere or serving
 * fails.
 */
#include "HttpServer.h"

#include "server/api/ElasticThreadPool.h"

#include <iostream>
#include <sys/socket.h>

namespace updraft::server {
namespace {

// Gives access to the listening socket, whose backlog the library fixes at compile time.
template <class Base> class TunedServer : public Base {
public:
    using Base::Base;
    // Listening again on a listening socket only changes its backlog.
    bool widenBacklog(int backlog) { return ::listen(this->svr_sock_, backlog) == 0; }
};

// dump() throws when a string in the body is not valid UTF-8. The call in `serve` sits inside the
// try block, so such an answer becomes a 500.
void writeJson(httplib::Response &res, int status, const nlohmann::json &body) {
    res.status = status;
    res.set_content(body.dump(), "application/json");
}

} // namespace

HttpServer::HttpServer(GameApi &a, Options o) : api(a), options(std::move(o)) {
    // bind() repeats this test to choose its cast, so the two must change together.
    bool secure = !options.certificateFile.empty() && !options.keyFile.empty();
    if (secure)
        http = std::make_unique<TunedServer<httplib::SSLServer>>(options.certificateFile.c_str(),
                                                                 options.keyFile.c_str());
    else
        http = std::make_unique<TunedServer<httplib::Server>>();

    size_t threads = options.threads, maxThreads = options.maxThreads;
    // The library takes ownership of the queue returned here and deletes it, hence the bare `new`.
    http->new_task_queue = [threads, maxThreads] { return new ElasticThreadPool(threads, maxThreads); };
    http->set_keep_alive_max_count(options.keepAliveRequests);
    http->set_keep_alive_timeout(options.keepAliveSeconds);
    http->set_read_timeout(options.readTimeoutSeconds, 0);
    http->set_write_timeout(options.writeTimeoutSeconds, 0);
    http->set_payload_max_length(options.maxBodyBytes);
    http->set_tcp_nodelay(true);

    auto serve = [this](const httplib::Request &req, httplib::Response &res) {
        ApiRequest request;
        request.method = req.method;
        request.path = req.path;
        // The library has already unescaped `path`, while `target` is still the raw text:
        // "/a?b=%20" gives the query "b=%20".
        if (size_t mark = req.target.find('?'); mark != std::string::npos)
            request.query = req.target.substr(mark + 1);
        request.body = req.body;
        request.authorization = req.get_header_value("Authorization");
        request.remoteAddress = req.remote_addr;
        try {
            ApiResponse response = api.handle(request);
            writeJson(res, response.status, response.body);
        } catch (const std::exception &e) {
            // The details go to the server's own output only; the client gets a fixed message.
            std::cerr << "request to " << req.path << " failed: " << e.what() << std::endl;
            writeJson(res, 500, {{"result", "fail"}, {"message", "internal error"}});
        }
    };
    http->Get("/.*", serve);
    http->Post("/.*", serve);
    // Faults the library answers itself (413 for a large body, 400 for a bad request line).
    http->set_error_handler([](const httplib::Request &, httplib::Response &res) {
        // The library calls this for GameApi's own error statuses too, so a body that is already
        // there must be kept.
        if (!res.body.empty()) return;
        std::string message =
            res.status == 413 ? "the request body is larger than allowed" : "the request was refused";
        writeJson(res, res.status, {{"result", "fail"}, {"message", message}});
    });
}

HttpServer::~HttpServer() {
    stop();
}

bool HttpServer::bind(std::string &error) {
    // Checked before binding, so that a bad certificate is not reported as a port problem.
    if (!http->is_valid()) {
        error = "cannot load the certificate or its key";
        return false;
    }
    if (options.port == 0) {
        boundPort = http->bind_to_any_port(options.host);
    } else {
        boundPort = http->bind_to_port(options.host, options.port) ? options.port : -1;
    }
    // Both branches leave -1 here when binding fails.
    if (boundPort <= 0) {
        error = "cannot listen on " + options.host + ":" + std::to_string(options.port);
        return false;
    }
    // Works only once the socket exists, so it follows the binding. The cast has to name the very
    // type the constructor made.
    auto widen = [this](auto &server) { return server.widenBacklog(options.backlog); };
    bool widened = !options.certificateFile.empty() && !options.keyFile.empty()
                       ? widen(static_cast<TunedServer<httplib::SSLServer> &>(*http))
                       : widen(static_cast<TunedServer<httplib::Server> &>(*http));
    // Not fatal: the socket is already listening with the library's own backlog.
    if (!widened) std::cerr << "could not widen the listen backlog" << std::endl;
    return true;
}

bool HttpServer::run() {
    return http->listen_after_bind();
}

void HttpServer::stop() {
    if (http) http->stop();
}

} // namespace updraft::server
