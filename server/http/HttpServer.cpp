#include "HttpServer.h"

#include "server/api/RateLimiter.h"
#include "server/http/HttpDate.h"
#include "server/http/HttpRequestParser.h"
#include "server/legal/LegalPages.h"

#include <algorithm>
#include <array>
#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <fcntl.h>
#include <iostream>
#include <mutex>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>

namespace updraft::server {
namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

const char* reasonPhrase(int status) {
    switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 206: return "Partial Content";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 413: return "Content Too Large";
    case 415: return "Unsupported Media Type";
    case 416: return "Range Not Satisfiable";
    case 417: return "Expectation Failed";
    case 422: return "Unprocessable Content";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    case 505: return "HTTP Version Not Supported";
    default: return "Unknown";
    }
}

std::string utcStamp() {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

// Content-Length is that of `body` even when `withBody` is false, so HEAD reports what GET would
// send.
std::string response(int status, std::string_view contentType, const std::string& body, bool keepAlive, std::time_t now,
                     bool withBody = true) {
    std::string out = "HTTP/1.1 " + std::to_string(status) + " " + reasonPhrase(status) + "\r\n";
    out += "Content-Type: ";
    out.append(contentType);
    out += "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nDate: " + httpDate(now) + "\r\n";
    out += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    if (withBody) out += body;
    return out;
}

// A file's answer: its own status, type and headers; HEAD and 304 carry no body, and a served
// file's bytes follow from its FileBody.
std::string fileResponse(const FileAnswer& file, bool keepAlive, std::time_t now, bool head) {
    std::string out = "HTTP/1.1 " + std::to_string(file.status) + " " + reasonPhrase(file.status) + "\r\n";
    out += "Content-Type: " + file.contentType + "\r\n";
    if (file.status != 304) out += "Content-Length: " + std::to_string(file.length) + "\r\n";
    out += "Date: " + httpDate(now) + "\r\n";
    for (const auto& [name, value] : file.headers) out += name + ": " + value + "\r\n";
    out += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    if (!head && file.status != 304 && !file.file) out += file.body;
    return out;
}

// How much of a file a connection reads ahead of what its client has taken.
constexpr size_t filePieceBytes = 64 * 1024;

// Announces Connection: close, because after a parse failure the start of the next request is
// unknown.
std::string jsonRefusal(int status, const std::string& message, std::time_t now) {
    nlohmann::json body{{"result", "fail"}, {"message", message}};
    return response(status, "application/json", body.dump(), false, now);
}

// Text that is no address is not loopback. An IPv4-mapped address is unwrapped first, since the
// IPv6 test knows only IPv6's own loopback.
bool isLoopback(const std::string& address) {
    boost::system::error_code error;
    auto parsed = asio::ip::make_address(address, error);
    if (error) return false;
    if (parsed.is_v6() && parsed.to_v6().is_v4_mapped())
        return asio::ip::make_address_v4(asio::ip::v4_mapped, parsed.to_v6()).is_loopback();
    return parsed.is_loopback();
}

std::string trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return std::string(text);
}

// When the context's certificate expired, as OpenSSL prints the date; empty while it is valid.
std::string expiredOn(SSL_CTX* context) {
    X509* certificate = SSL_CTX_get0_certificate(context);
    if (!certificate || X509_cmp_current_time(X509_get0_notAfter(certificate)) > 0) return {};
    BIO* text = BIO_new(BIO_s_mem());
    ASN1_TIME_print(text, X509_get0_notAfter(certificate));
    char* bytes = nullptr;
    long size = BIO_get_mem_data(text, &bytes);
    std::string date(bytes, static_cast<size_t>(size));
    BIO_free(text);
    return date;
}

// Descriptors kept free of connections: the store's files, the logs, database connections.
constexpr size_t reservedDescriptors = 128;

} // namespace

// Connections, whatever their stream, as the server sees them.
class ConnectionBase {
public:
    virtual ~ConnectionBase() = default;
    virtual void drain() = 0;
};

class HttpServer::Impl {
public:
    Impl(GameApi& a, Options o, LogQueue* l, ServerMetrics* m)
        : api(a), options(std::move(o)), accessLog(l), metrics(m),
          writes(std::make_unique<asio::thread_pool>(std::max<size_t>(1, options.writeThreads))) {}
    ~Impl() {
        shuttingDown = true;
        if (spareDescriptor >= 0) ::close(spareDescriptor);
    }

    bool secure() const { return !options.certificateFile.empty() && !options.keyFile.empty(); }
    std::time_t now() const { return options.clock ? static_cast<std::time_t>(options.clock()) : std::time(nullptr); }
    bool isTrustedProxy(const std::string& peer) const {
        return std::find(options.trustedProxies.begin(), options.trustedProxies.end(), peer) !=
               options.trustedProxies.end();
    }
    std::shared_ptr<asio::ssl::context> currentTls() {
        std::lock_guard guard(tlsLock);
        return tls;
    }
    // Loads the certificate and key; an expired certificate is refused when `refuseExpired`
    // (a reload), else loaded with a warning.
    bool loadTls(std::string& error, bool refuseExpired = false);
    void report(const std::string& line) const;
    void accept();
    template <class Stream>
    void startConnection(std::shared_ptr<Stream> stream, const std::string& peer);
    // Admits a new connection from `peer` under the caps; false: close it at once.
    bool admit(const std::string& peer);
    void release(const std::string& peer, ConnectionBase* connection);
    void track(ConnectionBase* connection, std::weak_ptr<ConnectionBase> handle);
    // The answer to a complete request: its bytes, then those of the file it serves, if any.
    struct Reply {
        std::string bytes;
        std::shared_ptr<FileBody> file;
    };
    // `keepAlive` says whether the connection goes on.
    Reply answer(const HttpRequest& request, const std::string& peer, bool& keepAlive);
    // A file folder's answer; a failure of any kind is a 500, never the end of the process.
    template <class Files>
    FileAnswer fileAnswer(const Files& files, const FileRequest& request, const std::string& path);
    std::string clientAddress(const HttpRequest& request, const std::string& peer) const;
    void beginDrain();

    GameApi& api;
    Options options;
    LogQueue* accessLog;
    ServerMetrics* metrics;
    std::atomic<bool> draining{false};
    std::atomic<bool> stopRequested{false};
    std::atomic<bool> shuttingDown{false};
    int boundPort = 0;

    std::mutex tlsLock;
    std::shared_ptr<asio::ssl::context> tls;

    std::mutex connectionsLock;
    // Keyed by addressKey() of the peer; entries that fall to zero are erased, so the map does not
    // grow with every address ever seen.
    std::unordered_map<std::string, size_t> perAddress;
    size_t total = 0;
    // Weak, so this table never keeps a connection alive: the pending handlers do that.
    std::unordered_map<ConnectionBase*, std::weak_ptr<ConnectionBase>> live;

    // Declared last, destroyed first: the handlers it still holds release their connections
    // into the members above.
    asio::io_context io;
    // Where the requests that may wait for a write run (see Options::writeThreads); destroyed
    // before `io`, which the answers are posted back to.
    std::unique_ptr<asio::thread_pool> writes;
    // The acceptor and the drain deadline share a strand: accepting, stopping and the last
    // connection's end touch them from different threads.
    tcp::acceptor acceptor{asio::make_strand(io)};
    // Out of descriptors, accepting fails at once and would be tried again at once: instead the
    // spare descriptor is given up to accept and close the waiting connection (its client hears
    // at once instead of hanging), and accepting pauses a moment.
    asio::steady_timer acceptPause{acceptor.get_executor()};
    int spareDescriptor = -1;
    asio::steady_timer drainDeadline{acceptor.get_executor()};
};

namespace {

// Reaches beneath the TLS layer, so closing and lingering act on the TCP socket directly.
template <class Stream>
tcp::socket& socketOf(Stream& stream) {
    if constexpr (std::is_same_v<Stream, tcp::socket>)
        return stream;
    else
        return stream.next_layer();
}

template <class Stream>
class Connection : public ConnectionBase, public std::enable_shared_from_this<Connection<Stream>> {
public:
    Connection(HttpServer::Impl& s, std::shared_ptr<Stream> st, std::string p)
        : server(s), stream(std::move(st)), timer(socketOf(*stream).get_executor()), peer(std::move(p)),
          parser({server.options.maxHeadBytes, 64, server.options.maxBodyBytes}) {}
    // Gives back the slot admit() took. The pointer serves only as a key there: the weak handle
    // can no longer be locked.
    ~Connection() override { server.release(peer, this); }

    void start() {
        if constexpr (std::is_same_v<Stream, tcp::socket>) {
            readMore();
        } else {
            // The handshake needs a deadline too, or a client that connects and stays silent would
            // hold its slot.
            armFor(server.options.headerTimeoutSeconds);
            stream->async_handshake(asio::ssl::stream_base::server,
                                    [self = this->shared_from_this()](const boost::system::error_code& error) {
                                        if (error) return self->close();
                                        self->readMore();
                                    });
        }
    }

    // Posted, since beginDrain() runs on the acceptor's strand. An idle connection closes now; a
    // busy one finds `closing` set when its answer is prepared or before its next read.
    void drain() override {
        asio::post(timer.get_executor(), [self = this->shared_from_this()] {
            self->closing = true;
            // midRequest() stays true for a complete request until send() calls next(), so one
            // still on the `writes` pool is not cut off.
            if (!self->writing && !self->parser.midRequest()) self->close();
        });
    }

private:
    void armFor(int seconds) { armUntil(Clock::now() + std::chrono::seconds(seconds)); }
    // Moving the deadline later only changes a member: the running wait finds it on waking and
    // sleeps on. Only an earlier deadline re-arms the timer, so a busy connection costs no timer
    // operation per request.
    void armUntil(Clock::time_point at) {
        // Compared with the timer's expiry, not with `deadline`, which may have moved since. With
        // the timer due at 10 s and the deadline at 60 s, a new deadline of 30 s changes only the
        // member, while one of 5 s re-arms.
        bool earlier = !waiting || at < timer.expiry();
        deadline = at;
        if (earlier) wait();
    }
    void wait() {
        waiting = true;
        // This cancels a wait still running; its handler returns without clearing `waiting`, which
        // by then speaks for the new wait.
        timer.expires_at(deadline);
        timer.async_wait([self = this->shared_from_this()](const boost::system::error_code& error) {
            if (error == asio::error::operation_aborted) return; // re-armed, or closed
            self->waiting = false;
            if (self->closed) return;
            if (Clock::now() < self->deadline) return self->wait();
            // An idle connection, a slow reader of an answer and a lingering refusal time out
            // without being counted as bad requests.
            if (self->parser.midRequest() && !self->writing && !self->lingering && self->server.metrics)
                self->server.metrics->countBadRequest(408);
            self->close();
        });
    }

    void readMore() {
        if (closed) return;
        // Between requests the idle timeout starts afresh; within one, the deadline set at its
        // first bytes stays, so sending a byte at a time gains no extra time.
        if (!parser.midRequest()) {
            if (closing) return close();
            armFor(server.options.idleTimeoutSeconds);
        } else {
            armUntil(requestDeadline);
        }
        stream->async_read_some(asio::buffer(buffer),
                                [self = this->shared_from_this()](const boost::system::error_code& error, size_t n) {
                                    if (error) return self->close();
                                    self->process(self->parser.feed(std::string_view(self->buffer.data(), n)));
                                });
    }

    void process(HttpRequestParser::State state) {
        using State = HttpRequestParser::State;
        if (state == State::NeedMore) {
            if (parser.midRequest() && !requestStarted) {
                requestStarted = true;
                requestDeadline = Clock::now() + std::chrono::seconds(server.options.headerTimeoutSeconds);
            }
            if (parser.awaitingBody() && parser.expectsContinue() && !continueSent) {
                continueSent = true;
                return write("HTTP/1.1 100 Continue\r\n\r\n", [](auto self) { self->readMore(); });
            }
            return readMore();
        }
        if (state == State::Failed) {
            if (server.metrics) server.metrics->countBadRequest(parser.errorStatus());
            return write(jsonRefusal(parser.errorStatus(), parser.errorMessage(), server.now()),
                         [](auto self) { self->lingerThenClose(); });
        }
        bool keepAlive = parser.request().keepAlive && !closing && !server.draining;
        if (GameApi::mayWaitForTheStore(parser.request().method,
                                        parser.request().target.substr(0, parser.request().target.find('?')),
                                        server.options.remoteStore)) {
            // Nothing reads or writes the request or the socket meanwhile: the next read starts
            // once the answer is written. The answer has the write time to come back.
            armFor(server.options.writeTimeoutSeconds);
            asio::post(*server.writes, [self = this->shared_from_this(), keepAlive]() mutable {
                auto answer = self->server.answer(self->parser.request(), self->peer, keepAlive);
                asio::post(self->timer.get_executor(), [self, answer = std::move(answer), keepAlive]() mutable {
                    self->send(std::move(answer), keepAlive);
                });
            });
            return;
        }
        send(server.answer(parser.request(), peer, keepAlive), keepAlive);
    }

    void send(HttpServer::Impl::Reply answer, bool keepAlive) {
        parser.next();
        requestStarted = false;
        continueSent = false;
        body = std::move(answer.file);
        write(std::move(answer.bytes), [keepAlive](auto self) {
            if (!keepAlive) return self->close();
            self->process(self->parser.resume());
        });
    }

    // Writes `bytes`, then the file body if one is set, one piece at a time: the connection
    // holds at most one piece unsent. The write timeout runs from the last progress, so a slow
    // client that keeps taking bytes gets the whole answer and one that stops is cut off.
    template <class Then>
    void write(std::string bytes, Then then) {
        out = std::move(bytes);
        written = 0;
        writing = true;
        writeMore(std::move(then));
    }
    template <class Then>
    void writeMore(Then then) {
        if (closed) return;
        if (written == out.size() && body && body->remaining() > 0) {
            out.resize(filePieceBytes);
            long got = body->readNext(out.data(), out.size());
            if (got < 0) {
                // The length is promised: a file that cannot be read to its end ends the connection.
                server.report("a served file could not be read to its end");
                return close();
            }
            out.resize(static_cast<size_t>(got));
            written = 0;
        }
        if (written == out.size()) {
            writing = false;
            body.reset();
            if (out.capacity() > filePieceBytes / 2) std::string().swap(out); // idle connections stay small
            return then(this->shared_from_this());
        }
        armFor(server.options.writeTimeoutSeconds);
        stream->async_write_some(
            asio::buffer(out.data() + written, out.size() - written),
            [self = this->shared_from_this(), then](const boost::system::error_code& error, size_t n) mutable {
                if (error) {
                    self->writing = false;
                    return self->close();
                }
                self->written += n;
                self->writeMore(std::move(then));
            });
    }

    // After a refusal the client may still be sending: closing with its bytes unread would reset
    // the connection and could destroy the refusal on its way. Stop sending, read and drop what
    // still comes for a moment, then close.
    void lingerThenClose() {
        lingering = true;
        boost::system::error_code ignored;
        socketOf(*stream).shutdown(tcp::socket::shutdown_send, ignored);
        // One second for the whole linger: discard() does not extend it.
        armUntil(Clock::now() + std::chrono::seconds(1));
        discard(0);
    }
    void discard(size_t dropped) {
        // Bounds the amount as well as the time: a fast sender is cut off after 1 MiB.
        if (closed || dropped > 1024 * 1024) return close();
        // Reads beneath any TLS layer: the bytes are thrown away, so they need no decrypting.
        socketOf(*stream).async_read_some(asio::buffer(buffer), [self = this->shared_from_this(), dropped](
                                                                    const boost::system::error_code& error, size_t n) {
            if (error) return self->close();
            self->discard(dropped + n);
        });
    }

    // Cancelling the timer and closing the socket end the pending operations with an error. Their
    // handlers then drop their shared pointers, and the destructor releases the slot. Later calls
    // return at once, so every failing handler may call this.
    void close() {
        if (closed) return;
        closed = true;
        boost::system::error_code ignored;
        timer.cancel();
        socketOf(*stream).shutdown(tcp::socket::shutdown_both, ignored);
        socketOf(*stream).close(ignored);
    }

    HttpServer::Impl& server;
    std::shared_ptr<Stream> stream;
    asio::steady_timer timer;
    std::string peer;
    HttpRequestParser parser;
    std::array<char, 4 * 1024> buffer{}; // small: a server holds tens of thousands
    std::string out;
    size_t written = 0;             // of `out`
    std::shared_ptr<FileBody> body; // what follows `out`, piece by piece
    // Set once per request, unlike `deadline`, which follows whatever the connection is waiting
    // for now.
    Clock::time_point requestDeadline;
    Clock::time_point deadline;
    bool waiting = false;
    bool requestStarted = false;
    bool continueSent = false;
    bool writing = false;
    bool closing = false;
    bool lingering = false;
    bool closed = false;
};

} // namespace

bool HttpServer::Impl::loadTls(std::string& error, bool refuseExpired) {
    try {
        auto context = std::make_shared<asio::ssl::context>(asio::ssl::context::tls_server);
        context->set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                             asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 |
                             asio::ssl::context::no_tlsv1_1 | asio::ssl::context::single_dh_use);
        context->use_certificate_chain_file(options.certificateFile);
        context->use_private_key_file(options.keyFile, asio::ssl::context::pem);
        // Browsers refuse an expired certificate: a start goes on (the operator sees why players
        // cannot connect), a reload keeps the pair that works.
        if (std::string expiry = expiredOn(context->native_handle()); !expiry.empty()) {
            std::string line = "the certificate " + options.certificateFile + " expired on " + expiry;
            if (refuseExpired) {
                error = line + "; the certificate that loaded last is kept";
                return false;
            }
            report("updraft-server: warning: " + line + " (renew it and send SIGHUP)");
        }
        std::lock_guard guard(tlsLock);
        tls = std::move(context);
        return true;
    } catch (const std::exception& e) {
        error = "cannot load the certificate or its key: " + std::string(e.what());
        return false;
    }
}

void HttpServer::Impl::report(const std::string& line) const {
    if (options.log)
        options.log(line);
    else
        std::cerr << line << std::endl;
}

// Each true return must be matched by one release(), which the Connection's destructor makes.
bool HttpServer::Impl::admit(const std::string& peer) {
    std::lock_guard guard(connectionsLock);
    // A new peer gets an entry at zero here; a refusal has to erase it again, or refused addresses
    // would pile up.
    size_t& fromPeer = perAddress[addressKey(peer)];
    // A trusted proxy carries many players: only the total applies to it.
    if (total >= options.maxConnections || (fromPeer >= options.maxConnectionsPerAddress && !isTrustedProxy(peer))) {
        if (fromPeer == 0) perAddress.erase(addressKey(peer));
        return false;
    }
    ++fromPeer;
    ++total;
    return true;
}

void HttpServer::Impl::track(ConnectionBase* connection, std::weak_ptr<ConnectionBase> handle) {
    std::lock_guard guard(connectionsLock);
    live.emplace(connection, std::move(handle));
}

void HttpServer::Impl::release(const std::string& peer, ConnectionBase* connection) {
    if (metrics) metrics->connectionClosed();
    std::lock_guard guard(connectionsLock);
    live.erase(connection);
    auto it = perAddress.find(addressKey(peer));
    if (it != perAddress.end() && --it->second == 0) perAddress.erase(it);
    --total;
    // While draining, the end of the last connection cancels the deadline, which leaves `io`
    // without work and lets run() return. It is posted to the timer's strand because this runs on
    // whichever thread dropped the last handler.
    if (draining && live.empty() && !shuttingDown)
        asio::post(drainDeadline.get_executor(), [this] { drainDeadline.cancel(); });
}

template <class Stream>
void HttpServer::Impl::startConnection(std::shared_ptr<Stream> stream, const std::string& peer) {
    if (metrics) metrics->connectionOpened();
    // start() is a call of its own because shared_from_this() works only once a shared pointer
    // owns the object.
    auto connection = std::make_shared<Connection<Stream>>(*this, std::move(stream), peer);
    track(connection.get(), connection);
    connection->start();
}

void HttpServer::Impl::accept() {
    acceptor.async_accept(asio::make_strand(io), [this](const boost::system::error_code& error, tcp::socket socket) {
        if (error == asio::error::operation_aborted || !acceptor.is_open()) return;
        if (error == asio::error::no_descriptors || error.value() == ENFILE) {
            if (metrics) metrics->countRefusedConnection();
            if (spareDescriptor >= 0) {
                ::close(spareDescriptor);
                int waiting = ::accept(acceptor.native_handle(), nullptr, nullptr);
                if (waiting >= 0) ::close(waiting);
                spareDescriptor = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            }
            acceptPause.expires_after(std::chrono::milliseconds(50));
            acceptPause.async_wait([this](const boost::system::error_code& waited) {
                if (!waited) accept();
            });
            return;
        }
        if (!error) {
            boost::system::error_code ignored;
            auto endpoint = socket.remote_endpoint(ignored);
            // A dual-stack socket sees IPv4 clients as ::ffff:a.b.c.d; they are named as IPv4.
            auto address = endpoint.address();
            if (address.is_v6() && address.to_v6().is_v4_mapped())
                address = asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6());
            std::string peer = address.to_string();
            if (draining || !admit(peer)) {
                if (metrics) metrics->countRefusedConnection();
                socket.close(ignored);
            } else {
                socket.set_option(tcp::no_delay(true), ignored);
                if (secure())
                    startConnection(std::make_shared<asio::ssl::stream<tcp::socket>>(std::move(socket), *currentTls()),
                                    peer);
                else
                    startConnection(std::make_shared<tcp::socket>(std::move(socket)), peer);
            }
        }
        accept();
    });
}

std::string HttpServer::Impl::clientAddress(const HttpRequest& request, const std::string& peer) const {
    if (!isTrustedProxy(peer)) return peer;
    // The rightmost address that no trusted proxy added is the client; anything left of it
    // was written by the client itself and proves nothing.
    std::string forwarded = request.joinedHeader("x-forwarded-for");
    std::vector<std::string> hops;
    for (size_t start = 0; start <= forwarded.size();) {
        size_t comma = std::min(forwarded.find(',', start), forwarded.size());
        hops.push_back(trimmed(std::string_view(forwarded).substr(start, comma - start)));
        start = comma + 1;
    }
    for (auto hop = hops.rbegin(); hop != hops.rend(); ++hop) {
        boost::system::error_code error;
        asio::ip::make_address(*hop, error);
        if (error) return peer;
        if (!isTrustedProxy(*hop)) return *hop;
    }
    return peer;
}

template <class Files>
FileAnswer HttpServer::Impl::fileAnswer(const Files& files, const FileRequest& request, const std::string& path) {
    try {
        return files.answer(request);
    } catch (const std::exception& e) {
        report("request to " + path + " failed: " + e.what());
        return fileRefusal(500, "internal error");
    }
}

HttpServer::Impl::Reply HttpServer::Impl::answer(const HttpRequest& request, const std::string& peer, bool& keepAlive) {
    auto started = Clock::now();
    ApiRequest call;
    call.method = request.method;
    size_t mark = request.target.find('?');
    call.path = request.target.substr(0, mark);
    if (mark != std::string::npos) call.query = request.target.substr(mark + 1);
    call.body = request.body;
    call.authorization = request.header("authorization");
    call.remoteAddress = clientAddress(request, peer);
    bool head = request.method == "HEAD";

    int status = 200;
    std::string bytes;
    std::shared_ptr<FileBody> file;
    std::string route = call.path;
    auto fileRequest = [&] {
        return FileRequest{request.method,
                           call.path,
                           request.header("range"),
                           request.header("if-range"),
                           request.header("if-none-match"),
                           request.header("if-modified-since"),
                           request.header("accept-encoding")};
    };
    if (options.promoFiles && PromoFiles::isPromoPath(call.path)) {
        FileAnswer served = fileAnswer(*options.promoFiles, fileRequest(), call.path);
        status = served.status;
        bytes = fileResponse(served, keepAlive, now(), head);
        file = std::move(served.file);
        route = "/promo/"; // one metrics label for every file
    } else if (auto page = legalPage(call.path); page && (request.method == "GET" || head)) {
        bytes = response(200, "text/html; charset=utf-8", std::string(*page), keepAlive, now(), !head);
    } else if (options.webFiles && WebFiles::isWebPath(call.path)) {
        FileAnswer served = fileAnswer(*options.webFiles, fileRequest(), call.path);
        status = served.status;
        bytes = fileResponse(served, keepAlive, now(), head);
        file = std::move(served.file);
        route = "/"; // the web build's files share one label
    } else if (call.path == "/metrics" && request.method == "GET" && metrics && isLoopback(call.remoteAddress)) {
        GameApi::LimiterRefusals refusals = api.limiterRefusals();
        std::string text = metrics->render({refusals.failedAuthentications, refusals.badSignatures, refusals.signups,
                                            refusals.scores, accessLog ? accessLog->dropped() : 0});
        bytes = response(200, "text/plain; version=0.0.4", text, keepAlive, now());
    } else {
        ApiResponse answer;
        try {
            answer = api.handle(call);
        } catch (const std::exception& e) {
            report("request to " + call.path + " failed: " + e.what());
            answer = {500, {{"result", "fail"}, {"message", "internal error"}}};
        }
        status = answer.status;
        bytes = response(status, "application/json", answer.body.dump(), keepAlive, now(), !head);
    }
    double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    if (metrics) metrics->countRequest(route, status, seconds);
    if (accessLog) {
        char tail[64];
        auto length = static_cast<unsigned long long>(bytes.size() + (file ? file->remaining() : 0));
        std::snprintf(tail, sizeof tail, " %d %llu %.2fms", status, length, seconds * 1000);
        // The path only: queries, headers and bodies hold tokens and signatures.
        accessLog->write(utcStamp() + " " + call.remoteAddress + " " + request.method + " " + call.path + tail);
    }
    return {std::move(bytes), std::move(file)};
}

void HttpServer::Impl::beginDrain() {
    if (draining.exchange(true)) return;
    boost::system::error_code ignored;
    acceptor.close(ignored);
    // Strong pointers are gathered under the lock and used after it: dropping the last one runs
    // release(), which takes the same lock.
    std::vector<std::shared_ptr<ConnectionBase>> connections;
    {
        std::lock_guard guard(connectionsLock);
        for (auto& [pointer, handle] : live)
            if (auto connection = handle.lock()) connections.push_back(std::move(connection));
    }
    // With nothing open there is no deadline to wait for: closing the acceptor is enough.
    if (connections.empty()) return;
    drainDeadline.expires_after(std::chrono::seconds(options.drainSeconds));
    // This wait keeps `io` running; release() cancels it when the last connection ends, so a drain
    // can finish before drainSeconds have passed.
    drainDeadline.async_wait([this](const boost::system::error_code& error) {
        if (!error) io.stop(); // the deadline passed with requests still open: leave them
    });
    for (auto& connection : connections) connection->drain();
}

HttpServer::HttpServer(GameApi& api, Options options, LogQueue* accessLog, ServerMetrics* metrics)
    : impl(std::make_unique<Impl>(api, std::move(options), accessLog, metrics)) {}

HttpServer::~HttpServer() = default;

bool HttpServer::bind(std::string& error) {
    if (impl->secure() && !impl->loadTls(error)) return false;
    // Each connection holds a descriptor: past the process's limit accepting fails, so the cap
    // stays below it, with room for the store, the logs and the database connections.
    if (rlimit files{}; getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY) {
        size_t room = files.rlim_cur > reservedDescriptors + 16 ? files.rlim_cur - reservedDescriptors : 16;
        if (impl->options.maxConnections > room) {
            // Said only when the limit takes much of the cap away, not for the last few.
            bool worthSaying = room < impl->options.maxConnections * 9 / 10;
            impl->options.maxConnections = room;
            std::string line = "updraft-server: at most " + std::to_string(room) +
                               " connections at once: the process may open " + std::to_string(files.rlim_cur) +
                               " files (ulimit -n)";
            if (worthSaying) impl->report(line);
        }
    }
    boost::system::error_code code;
    auto address = asio::ip::make_address(impl->options.host, code);
    if (code) {
        error = "cannot listen on " + impl->options.host + ": not an IP address";
        return false;
    }
    tcp::endpoint endpoint(address, static_cast<unsigned short>(impl->options.port));
    auto& acceptor = impl->acceptor;
    acceptor.open(endpoint.protocol(), code);
    // SO_REUSEADDR only lets a restart bind past connections in TIME_WAIT; on Linux it never
    // lets a second listener share the port (SO_REUSEPORT would, and is not set).
    if (!code) acceptor.set_option(tcp::acceptor::reuse_address(true), code);
    if (!code) acceptor.bind(endpoint, code);
    if (!code) acceptor.listen(impl->options.backlog, code);
    if (code) {
        error =
            "cannot listen on " + impl->options.host + ":" + std::to_string(impl->options.port) + ": " + code.message();
        boost::system::error_code ignored;
        acceptor.close(ignored);
        return false;
    }
    impl->boundPort = acceptor.local_endpoint().port();
    impl->spareDescriptor = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    return true;
}

int HttpServer::port() const { return impl->boundPort; }

// Blocks until `io` runs out of work or a drain deadline stops it; false means bind() has not
// succeeded. The calling thread is one of the workers: 4 threads start 3 more, 0 or 1 start none.
bool HttpServer::run() {
    if (!impl->acceptor.is_open()) return false;
    impl->accept();
    std::vector<std::thread> threads;
    for (size_t i = 1; i < std::max<size_t>(1, impl->options.threads); ++i)
        threads.emplace_back([this] { impl->io.run(); });
    impl->io.run();
    for (auto& thread : threads) thread.join();
    return true;
}

// Returns without waiting for the drain, and later calls do nothing. Posting puts beginDrain() on
// the acceptor's strand, where it cannot overlap with an accept handler.
void HttpServer::stop() {
    if (impl->stopRequested.exchange(true)) return;
    asio::post(impl->acceptor.get_executor(), [this] { impl->beginDrain(); });
}

bool HttpServer::reloadCertificate(std::string& error) {
    if (!impl->secure()) {
        error = "the server does not serve HTTPS";
        return false;
    }
    return impl->loadTls(error, true);
}

} // namespace updraft::server
