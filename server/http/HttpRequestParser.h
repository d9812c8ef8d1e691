#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace updraft::server {

struct HttpRequest {
    std::string method;
    std::string target;                                       // origin form: the path and, after "?", the query
    int minorVersion = 1;                                     // HTTP/1.<minorVersion>
    std::vector<std::pair<std::string, std::string>> headers; // names in lower case
    std::string body;
    bool keepAlive = true;

    // The value of a header that appears at most once; empty when absent.
    std::string header(std::string_view lowerCaseName) const;
    // Every line of a list header, joined by commas in the order they came, as the standard
    // reads several lines of one name (a proxy appends its own X-Forwarded-For line).
    std::string joinedHeader(std::string_view lowerCaseName) const;
};

// Reads HTTP/1.x requests from a byte stream, strictly, so that no two readers of the same bytes
// (a proxy in front, this server) can disagree on where a request ends:
// - lines end in CRLF; a header line starting with a blank (a folded header) is refused;
// - one Content-Length of digits only, or Transfer-Encoding: chunked alone (never both), and
//   no other transfer coding; chunk sizes are hexadecimal digits only, without extensions;
// - a body's limit is checked against the bytes on the wire before anything is decoded, and a
//   Content-Encoding other than identity is refused (415): bodies are never inflated;
// - HTTP/1.1 needs exactly one Host.
// Several requests in one read (pipelining) come out one after another, in order.
class HttpRequestParser {
public:
    struct Limits {
        size_t maxHeadBytes = 16 * 1024;
        size_t maxHeaders = 64;
        size_t maxBodyBytes = 256 * 1024;
    };

    enum class State {
        NeedMore, // give it more bytes
        Complete, // request() holds a whole request; call next() before feeding on
        Failed,   // errorStatus()/errorMessage() say why; the connection must close
    };

    explicit HttpRequestParser(Limits limits) : limits(limits) {}

    // Appends bytes and parses as far as they go.
    State feed(std::string_view bytes);
    // Parses what is buffered already (after next(), for pipelined requests).
    State resume();
    // Drops the completed request and moves on to the next.
    void next();

    const HttpRequest& request() const { return current; }
    HttpRequest& request() { return current; }
    // True once the head of the current request is in and its body is not: the moment to answer
    // "Expect: 100-continue".
    bool awaitingBody() const { return phase != Phase::Head && phase != Phase::Done; }
    bool expectsContinue() const { return expectContinue; }
    // Bytes received but not yet part of a finished request.
    size_t buffered() const { return buffer.size() - position; }
    bool midRequest() const { return phase != Phase::Head || buffered() > 0 || blankLines > 0; }

    int errorStatus() const { return status; }
    const std::string& errorMessage() const { return message; }

private:
    enum class Phase { Head, Body, ChunkSize, ChunkData, ChunkEnd, Trailer, Done };

    State fail(int errorStatus, std::string text);
    State parseHead(std::string_view head);
    State step();

    Limits limits;
    std::string buffer;
    static constexpr size_t maxBlankLines = 8; // empty lines taken before a request line
    size_t blankLines = 0;                     // since the last request
    size_t position = 0;                       // where unread bytes start
    Phase phase = Phase::Head;
    HttpRequest current;
    size_t bodyRemaining = 0;
    size_t trailerBytes = 0;
    bool expectContinue = false;
    int status = 0;
    std::string message;
};

} // namespace updraft::server
