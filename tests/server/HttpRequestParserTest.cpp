/*
 * Drives the HTTP request parser with raw bytes and checks the state it reports, the error status
 * it chooses and the requests it hands out. A caller feeds bytes until the state is Complete or
 * Failed; after Complete it reads the request, calls next() and then resume() to go on with bytes
 * already fed. One test covers refusals, one several requests on a single connection, and one a
 * body of exactly the permitted size.
 */
#include "server/http/HttpRequestParser.h"

#include <gtest/gtest.h>

namespace updraft::server {
namespace {

using State = HttpRequestParser::State;

// The limits are small so that short inputs reach them. A body may hold 64 bytes, which is 40 in
// the hexadecimal of chunk sizes, so a chunk line of 41 announces 65 bytes and is already too
// much.
HttpRequestParser parser() { return HttpRequestParser({.maxHeadBytes = 1024, .maxHeaders = 16, .maxBodyBytes = 64}); }

TEST(HttpRequestParser, refusesEveryAmbiguousOrOversizedForm) {
    // Added to rows whose fault lies elsewhere, because a missing Host is itself a 400 in HTTP/1.1
    // and would hide what the row is about.
    const std::string host = "Host: x\r\n";
    // Many rows stop right after the offending line, so the parser must refuse without waiting for
    // the rest. In the row with two chunks, 20 and 21 are hexadecimal for 32 and 33: the first
    // fits, the sum of 65 does not, and the 413 has to come before any data of the second chunk.
    struct Case {
        // A std::string rather than a C string, since one row holds a NUL byte that would
        // otherwise cut the input short.
        std::string bytes;
        int status;
        const char* why;
    } cases[] = {
        {"POST / HTTP/1.1\r\n" + host + "Content-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n", 400,
         "a length and chunking"},
        {"POST / HTTP/1.1\r\n" + host + "Content-Length: 3\r\nContent-Length: 4\r\n\r\n", 400, "two lengths"},
        {"POST / HTTP/1.1\r\n" + host + "Content-Length: 3\r\nContent-Length: 3\r\n\r\n", 400, "one length twice"},
        {"POST / HTTP/1.1\r\n" + host + "Content-Length: +6\r\n\r\n", 400, "a signed length"},
        {"POST / HTTP/1.1\r\n" + host + "Content-Length: 6abc\r\n\r\n", 400, "a length with letters"},
        {"POST / HTTP/1.1\r\n" + host + "Content-Length: 0x6\r\n\r\n", 400, "a hexadecimal length"},
        {"POST / HTTP/1.1\r\n" + host + "Content-Length: 65\r\n\r\n", 413, "a length over the limit"},
        {"POST / HTTP/1.1\r\n" + host + "Content-Length:\r\n\r\n", 400, "an empty length"},
        {"GET / HTTP/1.1\r\n" + host + "X-A: 1\r\n folded\r\n\r\n", 400, "a folded header"},
        {"GET / HTTP/1.1\r\n" + host + "X-A : 1\r\n\r\n", 400, "a blank before the colon"},
        {"GET / HTTP/1.1\r\n" + host + "no colon\r\n\r\n", 400, "a line without a colon"},
        {"GET / HTTP/1.1\n" + host + "\r\n", 400, "a bare LF"},
        {"GET / HTTP/1.1\r\nHost: x\rX-A: 1\r\n\r\n", 400, "a bare CR"},
        {"GET / HTTP/1.1\r\nHost: x\r\r\n\r\n", 400, "a bare CR just before the head's end"},
        {"GET / HTTP/1.1\r\n\r\n", 400, "no Host"},
        {"GET / HTTP/1.1\r\n" + host + host + "\r\n", 400, "two Hosts"},
        {"GET / HTTP/2.0\r\n" + host + "\r\n", 505, "another version"},
        {"GET http://x/ HTTP/1.1\r\n" + host + "\r\n", 400, "an absolute target"},
        {"GET  / HTTP/1.1\r\n" + host + "\r\n", 400, "two blanks in the request line"},
        {"POST / HTTP/1.1\r\n" + host + "Transfer-Encoding: gzip, chunked\r\n\r\n", 501, "another transfer coding"},
        {"POST / HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n\r\n", 400,
         "chunked twice"},
        {"POST / HTTP/1.0\r\nTransfer-Encoding: chunked\r\n\r\n", 400, "chunking in HTTP/1.0"},
        {"POST / HTTP/1.1\r\n" + host + "Content-Encoding: br\r\nContent-Length: 1\r\n\r\nx", 415, "a brotli body"},
        {"POST / HTTP/1.1\r\n" + host + "Content-Encoding: gzip\r\n\r\n", 415, "a gzip body"},
        {"POST / HTTP/1.1\r\n" + host + "Expect: 200-ok\r\n\r\n", 417, "an unknown expectation"},
        {"POST / HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n\r\n41\r\n", 413,
         "a chunk over the limit, refused before its data"},
        {"POST / HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n\r\n20\r\n" + std::string(32, 'a') +
             "\r\n21\r\n",
         413, "chunks that add up past the limit"},
        {"POST / HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n\r\n+1\r\n", 400, "a signed chunk size"},
        {"POST / HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n\r\n1;ext=1\r\n", 400, "a chunk extension"},
        {"POST / HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n\r\n1\r\naXY", 400, "a chunk without CRLF"},
        {"GET /" + std::string(1100, 'a') + " HTTP/1.1\r\n", 431, "a head over the limit, even unfinished"},
        {"\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n", 400, "more than eight empty lines before a request"},
        {"POST / HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n\r\n0\r\nX-T: a\nb\r\n\r\n", 400,
         "a bare LF in a trailer"},
        {"POST / HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n\r\n0\r\nX-T: a" + std::string(1, '\0') +
             "b\r\n\r\n",
         400, "a NUL in a trailer"},
        {"POST / HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n\r\n0\r\nX-T: a\rb\r\n\r\n", 400,
         "a bare CR in a trailer"},
    };
    for (const auto& c : cases) {
        // A new parser per row, so a failure cannot carry over into the next one.
        HttpRequestParser p = parser();
        EXPECT_EQ(p.feed(c.bytes), State::Failed) << c.why;
        EXPECT_EQ(p.errorStatus(), c.status) << c.why << ": " << p.errorMessage();
    }
}

TEST(HttpRequestParser, pipelinedRequestsComeOutWholeAndInOrder) {
    // Three ways to end a request follow one another: a length, chunks, and no body at all. The
    // chunks of 2 and 1 bytes must join to "def", and the zero chunk with its empty line ends that
    // body. Connection: close makes the last keepAlive false.
    std::string bytes =
        "\r\nPOST /a HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n\r\nabc"
        "\r\n\r\nPOST /b HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nde\r\n1\r\nf\r\n0\r\n\r\n"
        "GET /c?q=1 HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
    // Fed at once and fed a byte at a time, the requests are the same; the few empty lines before
    // and between them are passed over.
    for (bool byteByByte : {false, true}) {
        HttpRequestParser p = parser();
        std::vector<std::pair<std::string, std::string>> seen;
        std::vector<bool> keepAlive;
        State state = State::NeedMore;
        // One feed can hold several requests, so this loops until the parser wants more bytes.
        // Target and body are copied out before next() gives up the finished request; resume()
        // then parses what the feed left over. Without the loop, the pass that feeds everything at
        // once would see only /a.
        auto collect = [&] {
            while (state == State::Complete) {
                seen.emplace_back(p.request().target, p.request().body);
                keepAlive.push_back(p.request().keepAlive);
                p.next();
                state = p.resume();
            }
        };
        if (byteByByte) {
            for (char c : bytes) {
                // The view points at the loop variable, which changes with the next byte, so this
                // pass works only if the parser keeps its own copy of what it was fed.
                state = p.feed(std::string_view(&c, 1));
                collect();
            }
        } else {
            state = p.feed(bytes);
            collect();
        }
        ASSERT_NE(state, State::Failed) << p.errorMessage();
        EXPECT_EQ(seen,
                  (std::vector<std::pair<std::string, std::string>>{{"/a", "abc"}, {"/b", "def"}, {"/c?q=1", ""}}))
            << (byteByByte ? "byte by byte" : "at once");
        EXPECT_EQ(keepAlive, (std::vector<bool>{true, true, false}));
        // Nothing may be left half read after the last request, or a closing connection would look
        // like one cut off in the middle.
        EXPECT_FALSE(p.midRequest());
    }
}

TEST(HttpRequestParser, aBodyAtTheLimitPassesAndAContinueIsAwaited) {
    HttpRequestParser p = parser();
    std::string head = "POST / HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\nContent-Length: 64\r\n\r\n";
    EXPECT_EQ(p.feed(head), State::NeedMore);
    // Both must hold once the head is complete and no body has come: that is the moment for a
    // server to send 100 Continue, which the client may be waiting for before it sends the body.
    EXPECT_TRUE(p.awaitingBody());
    EXPECT_TRUE(p.expectsContinue());
    // Exactly maxBodyBytes, the largest body that passes; the table above refuses 65.
    EXPECT_EQ(p.feed(std::string(64, 'z')), State::Complete);
    EXPECT_EQ(p.request().body.size(), 64u);
    // Header names are looked up without regard to case: it was sent as "Expect".
    EXPECT_EQ(p.request().header("expect"), "100-continue");
}

} // namespace
} // namespace updraft::server
