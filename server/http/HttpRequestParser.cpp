/*
 * Reads HTTP/1.x requests from bytes that arrive in pieces of any size. feed() appends to a
 * buffer, and resume() runs step() until a request is complete, has failed, or needs more input.
 * The phase goes from the head to a counted body, to chunks and a trailer, or straight to done.
 * After a complete request the caller uses it, calls next(), then resume() for bytes already
 * buffered. A failure is final: the status stays set and later calls return Failed.
 */
#include "HttpRequestParser.h"

#include <algorithm>

namespace updraft::server {
namespace {

bool isTokenChar(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool isToken(std::string_view text) { return !text.empty() && std::all_of(text.begin(), text.end(), isTokenChar); }

// The unsigned cast lets bytes from 0x80 up pass; as signed chars they would compare below 0x20
// and be refused.
bool isFieldValueChar(char c) {
    auto byte = static_cast<unsigned char>(c);
    return byte == '\t' || (byte >= 0x20 && byte != 0x7f);
}

// Changes ASCII letters only, so the result does not depend on the process's locale.
std::string lowerCase(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// Compares whole list items without regard to case; the wanted token must be given in lower case.
// "close" is found in "Upgrade, Close" but not in "closed".
bool hasToken(std::string_view list, std::string_view wanted) {
    size_t start = 0;
    while (start <= list.size()) {
        size_t comma = std::min(list.find(',', start), list.size());
        if (lowerCase(trimBlanks(list.substr(start, comma - start))) == wanted) return true;
        // After the last item the comma position equals the list's size, so this steps past it and
        // ends the loop.
        start = comma + 1;
    }
    return false;
}

} // namespace

// Gives the first field of that name. An absent field and an empty one both come back as an empty
// string.
std::string HttpRequest::header(std::string_view lowerCaseName) const {
    for (const auto& [name, value] : headers)
        if (name == lowerCaseName) return value;
    return {};
}

// Repeated fields "a" and "b" become "a, b", the list form HTTP gives to repeated fields.
std::string HttpRequest::joinedHeader(std::string_view lowerCaseName) const {
    std::string joined;
    for (const auto& [name, value] : headers) {
        if (name != lowerCaseName) continue;
        if (!joined.empty()) joined += ", ";
        joined += value;
    }
    return joined;
}

HttpRequestParser::State HttpRequestParser::fail(int errorStatus, std::string text) {
    // A status other than 0 is what marks the parser as failed in feed() and resume().
    status = errorStatus;
    message = std::move(text);
    return State::Failed;
}

HttpRequestParser::State HttpRequestParser::feed(std::string_view bytes) {
    if (status != 0) return State::Failed;
    // Drop what is consumed before growing, so a long connection never keeps old requests.
    if (position > 0 && position == buffer.size()) {
        buffer.clear();
        position = 0;
    } else if (position > 64 * 1024) {
        // Unread bytes follow the position here, and erasing moves them to the front. Waiting
        // until 64 KiB are consumed avoids doing that on every call.
        buffer.erase(0, position);
        position = 0;
    }
    buffer.append(bytes);
    return resume();
}

// Leaves the buffer and position alone, so a request that arrived together with the last one is
// still there to be parsed. The counters start again because their limits hold per request.
void HttpRequestParser::next() {
    current = HttpRequest();
    phase = Phase::Head;
    expectContinue = false;
    trailerBytes = 0;
    blankLines = 0;
}

HttpRequestParser::State HttpRequestParser::resume() {
    if (status != 0) return State::Failed;
    while (true) {
        if (phase == Phase::Done) return State::Complete;
        size_t before = position;
        Phase was = phase;
        State state = step();
        if (state != State::NeedMore) return state;
        // A step may return NeedMore merely because it finished one phase, as after a head with a
        // body. Only a step that consumed nothing and stayed in its phase truly lacks input.
        if (position == before && phase == was) return State::NeedMore;
    }
}

HttpRequestParser::State HttpRequestParser::step() {
    // This view points into the buffer, so no step may change the buffer; steps only advance the
    // position.
    std::string_view unread = std::string_view(buffer).substr(position);
    switch (phase) {
    case Phase::Head: {
        // Blank lines between pipelined requests are tolerated, as the standard asks, but only a
        // few: a stream of nothing but blank lines would hold the connection past every timeout.
        while (unread.starts_with("\r\n")) {
            if (++blankLines > maxBlankLines) return fail(400, "too many empty lines before a request");
            position += 2;
            unread.remove_prefix(2);
        }
        size_t end = unread.find("\r\n\r\n");
        // Lines end in CRLF only: a lone CR or LF is where two readers could split a head apart.
        // Only the bytes a head may have are judged, so bytes past the limit never change the verdict.
        std::string_view scanned =
            unread.substr(0, std::min(end == std::string_view::npos ? unread.size() : end + 4, limits.maxHeadBytes));
        for (size_t i = 0; i < scanned.size(); ++i) {
            bool loneLf = scanned[i] == '\n' && (i == 0 || scanned[i - 1] != '\r');
            // A CR at the very end of the scanned bytes is not judged yet, because its LF may come
            // with the next feed.
            bool loneCr = scanned[i] == '\r' && i + 1 < scanned.size() && scanned[i + 1] != '\n';
            if (loneLf || loneCr) return fail(400, "header lines must end in CRLF");
        }
        if (end == std::string_view::npos) {
            if (unread.size() > limits.maxHeadBytes) return fail(431, "the request head is too large");
            return State::NeedMore;
        }
        if (end + 4 > limits.maxHeadBytes) return fail(431, "the request head is too large");
        // The last line keeps its CRLF, so parseHead() finds one after every line. For "GET /
        // HTTP/1.1" and "Host: a" the blank line is found at 23: 25 bytes are passed on and 27 are
        // consumed.
        State state = parseHead(unread.substr(0, end + 2));
        position += end + 4;
        return state;
    }
    case Phase::Body: {
        // Takes no more than the body still lacks. With 10 bytes missing and 14 unread, the last 4
        // stay for the next request.
        size_t take = std::min(bodyRemaining, unread.size());
        current.body.append(unread.substr(0, take));
        position += take;
        bodyRemaining -= take;
        if (bodyRemaining == 0) phase = Phase::Done;
        return phase == Phase::Done ? State::Complete : State::NeedMore;
    }
    case Phase::ChunkSize: {
        size_t end = unread.find("\r\n");
        if (end == std::string_view::npos) {
            // At most 8 digits are accepted, so more than 16 bytes without a CRLF cannot become a
            // valid line and need not be waited for.
            if (unread.size() > 16) return fail(400, "a chunk size line is too long");
            return State::NeedMore;
        }
        std::string_view digits = unread.substr(0, end);
        // Eight hexadecimal digits stay within 32 bits, so the size cannot overflow. Chunk
        // extensions are refused too, as a semicolon is no digit.
        if (digits.empty() || digits.size() > 8) return fail(400, "a chunk size is not 1 to 8 hexadecimal digits");
        size_t size = 0;
        for (char c : digits) {
            int value = c >= '0' && c <= '9'   ? c - '0'
                        : c >= 'a' && c <= 'f' ? c - 'a' + 10
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                               : -1;
            if (value < 0) return fail(400, "a chunk size is not hexadecimal digits only");
            // "1a" gives 1 * 16 + 10 = 26.
            size = size * 16 + static_cast<size_t>(value);
        }
        position += end + 2;
        if (size == 0) {
            phase = Phase::Trailer;
        } else {
            // The total is checked when a chunk announces its size, before any of its data is
            // stored, so many small chunks cannot add up past the limit.
            if (current.body.size() + size > limits.maxBodyBytes)
                return fail(413, "the request body is larger than allowed");
            bodyRemaining = size;
            phase = Phase::ChunkData;
        }
        return State::NeedMore;
    }
    case Phase::ChunkData: {
        size_t take = std::min(bodyRemaining, unread.size());
        current.body.append(unread.substr(0, take));
        position += take;
        bodyRemaining -= take;
        if (bodyRemaining == 0) phase = Phase::ChunkEnd;
        return State::NeedMore;
    }
    case Phase::ChunkEnd:
        // Waits for both bytes, since a lone CR may still be completed.
        if (unread.size() < 2) return State::NeedMore;
        if (!unread.starts_with("\r\n")) return fail(400, "a chunk does not end with CRLF");
        position += 2;
        phase = Phase::ChunkSize;
        return State::NeedMore;
    case Phase::Trailer: {
        size_t end = unread.find("\r\n");
        if (end == std::string_view::npos) {
            if (trailerBytes + unread.size() > limits.maxHeadBytes) return fail(431, "the trailer is too large");
            return State::NeedMore;
        }
        // Counts every trailer line with its CRLF, so a long run of short lines meets the same
        // limit as one long line.
        trailerBytes += end + 2;
        if (trailerBytes > limits.maxHeadBytes) return fail(431, "the trailer is too large");
        std::string_view line = unread.substr(0, end);
        position += end + 2;
        // An empty line ends the request. Without trailer fields it directly follows the line of
        // the zero-size chunk.
        if (line.empty()) {
            phase = Phase::Done;
            return State::Complete;
        }
        // Trailer fields are read for their form and then ignored; they are held to the rules of
        // the head's lines (a lone CR or LF, a NUL or another control character is refused), so
        // that no reader in front can see a different end of the request.
        size_t colon = line.find(':');
        if (colon == std::string_view::npos || !isToken(line.substr(0, colon)))
            return fail(400, "a malformed trailer field");
        for (char c : line.substr(colon + 1)) {
            auto byte = static_cast<unsigned char>(c);
            if ((byte < 0x20 && c != '\t') || byte == 0x7F) return fail(400, "a malformed trailer field");
        }
        return State::NeedMore;
    }
    case Phase::Done: return State::Complete;
    }
    return State::NeedMore;
}

HttpRequestParser::State HttpRequestParser::parseHead(std::string_view head) {
    size_t lineEnd = head.find("\r\n");
    std::string_view requestLine = head.substr(0, lineEnd);
    size_t firstSpace = requestLine.find(' ');
    // With no first space the second is npos too, so one check covers both. A third space ends up
    // in the version, which then fails its comparison.
    size_t secondSpace = firstSpace == std::string_view::npos ? firstSpace : requestLine.find(' ', firstSpace + 1);
    if (secondSpace == std::string_view::npos) return fail(400, "a malformed request line");
    std::string_view method = requestLine.substr(0, firstSpace);
    std::string_view target = requestLine.substr(firstSpace + 1, secondSpace - firstSpace - 1);
    std::string_view version = requestLine.substr(secondSpace + 1);
    if (!isToken(method)) return fail(400, "a malformed method");
    // Only targets that start with a slash are served, so "*" and absolute URLs are refused. Bytes
    // from 0x80 up fail whether char is signed or not: they are either negative or above 0x7f.
    if (target.empty() || target[0] != '/' ||
        !std::all_of(target.begin(), target.end(), [](char c) { return c > ' ' && c < 0x7f; }))
        return fail(400, "a malformed request target");
    if (version == "HTTP/1.1")
        current.minorVersion = 1;
    else if (version == "HTTP/1.0")
        current.minorVersion = 0;
    else
        return fail(505, "only HTTP/1.0 and HTTP/1.1 are served");
    current.method = std::string(method);
    current.target = std::string(target);

    size_t start = lineEnd + 2;
    while (start < head.size()) {
        size_t end = head.find("\r\n", start);
        std::string_view line = head.substr(start, end - start);
        start = end + 2;
        // The line has at least one character, because the first empty line already ended the
        // head; front() relies on that.
        if (line.front() == ' ' || line.front() == '\t') return fail(400, "folded header lines are not accepted");
        size_t colon = line.find(':');
        // A name must be a token right up to its colon, so "Host : a" is refused for the blank.
        if (colon == std::string_view::npos || !isToken(line.substr(0, colon)))
            return fail(400, "a malformed header line");
        std::string_view value = trimBlanks(line.substr(colon + 1));
        if (!std::all_of(value.begin(), value.end(), isFieldValueChar))
            return fail(400, "a header value holds control characters");
        if (current.headers.size() >= limits.maxHeaders) return fail(431, "too many header fields");
        // Names are stored in lower case because header() and the checks below compare them
        // exactly.
        current.headers.emplace_back(lowerCase(line.substr(0, colon)), std::string(value));
    }

    // These fields decide where the request ends. Repeats are refused even when the values agree,
    // so that no other reader of the same bytes can settle on a different end.
    int lengths = 0, codings = 0, hosts = 0;
    std::string length, coding;
    for (const auto& [name, value] : current.headers) {
        if (name == "content-length") ++lengths, length = value;
        if (name == "transfer-encoding") ++codings, coding = value;
        if (name == "host") ++hosts;
    }
    if (lengths > 1) return fail(400, "more than one Content-Length");
    if (codings > 1) return fail(400, "more than one Transfer-Encoding");
    if (lengths && codings) return fail(400, "both Content-Length and Transfer-Encoding");
    if (current.minorVersion == 1 && hosts != 1) return fail(400, "an HTTP/1.1 request needs exactly one Host");
    if (current.minorVersion == 0 && codings) return fail(400, "HTTP/1.0 has no transfer codings");

    std::string encoding = lowerCase(current.header("content-encoding"));
    if (!encoding.empty() && encoding != "identity")
        return fail(415, "request bodies are accepted without Content-Encoding only");

    std::string connection = current.header("connection");
    // HTTP/1.1 connections stay open unless "close" is listed; HTTP/1.0 ones close unless
    // "keep-alive" is.
    current.keepAlive = current.minorVersion == 1 ? !hasToken(connection, "close") : hasToken(connection, "keep-alive");

    std::string expect = current.header("expect");
    if (!expect.empty()) {
        if (lowerCase(expect) != "100-continue") return fail(417, "only Expect: 100-continue is understood");
        // HTTP/1.0 has no interim 100 answer, so the flag stays false for such a client.
        expectContinue = current.minorVersion == 1;
    }

    if (codings) {
        // The whole value must be "chunked", so a list such as "gzip, chunked" gets 501 as well.
        if (lowerCase(coding) != "chunked") return fail(501, "the only transfer coding served is chunked");
        phase = Phase::ChunkSize;
        return State::NeedMore;
    }
    if (lengths) {
        // Digits only rules out signs, blanks and lists such as "5, 5", and 18 of them always fit,
        // so std::stoull cannot throw.
        if (length.empty() || length.size() > 18 ||
            !std::all_of(length.begin(), length.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return fail(400, "Content-Length is not digits only");
        size_t size = std::stoull(length);
        if (size > limits.maxBodyBytes) return fail(413, "the request body is larger than allowed");
        bodyRemaining = size;
        // Memory is reserved only after the limit check, so a huge announced length allocates
        // nothing.
        current.body.reserve(size);
        // A length of 0 skips the body phase; the request is complete with its head.
        phase = size == 0 ? Phase::Done : Phase::Body;
        return phase == Phase::Done ? State::Complete : State::NeedMore;
    }
    // With neither field a request has no body, so whatever follows in the buffer belongs to the
    // next request.
    phase = Phase::Done;
    return State::Complete;
}

} // namespace updraft::server
