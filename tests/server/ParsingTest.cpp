// Requests two readers could split differently, against the real binary: refused whole, with
// nothing of them run, and the server still up.
#include "ServerProcess.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace updraft::server::test {
namespace {

using namespace std::chrono_literals;

// The account is named Ann before each test, and the requests under test try to rename it to Eve.
// Reading the name back afterwards tells whether any part of a refused request was run.
class Parsing : public ::testing::Test {
protected:
    updraft::test::TempDir folder;
    ServerProcess server{{"--database", (folder / "server.sqlite").string(), "--port", "0"}};
    // Initialised after the server, since signing up needs its port.
    std::string token = call(server.port, "/api/v1/anonymous", {}).body["data"]["token"];

    void SetUp() override { ASSERT_EQ(call(server.port, "/api/v1/user/name", {{"name", "Ann"}}, token).status, 200); }
    std::string name() { return call(server.port, "/api/v1/user/profile", {}, token).body["data"]["name"]; }
    // A rename to Eve, as a whole request to hide inside another.
    std::string smuggledRename() {
        // The length of 8 is exactly "name=Eve", so these bytes would be a valid request if a
        // server ever came to read them as one.
        return "POST /api/v1/user/name HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + token +
               "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: 8\r\n\r\nname=Eve";
    }
};

TEST_F(Parsing, aLengthWithChunkingIsRefusedAndItsTrailingBytesNeverRun) {
    RawConnection connection(server.port);
    std::string hidden = smuggledRename();
    // The two headers give two readings. By the length, the body is the 5 bytes of "0\r\n\r\n"
    // plus the hidden request. By the chunking, the body ends at the zero chunk and the hidden
    // request comes next on the connection.
    connection.send("POST /api/v1/user/profile HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + token +
                    "\r\nContent-Length: " + std::to_string(5 + hidden.size()) +
                    "\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n" + hidden);
    std::string answers = connection.receive();
    // Every status line received is listed, so an answer to the hidden request would show up as a
    // second entry.
    EXPECT_EQ(statusesOf(answers), (std::vector<int>{400})) << "one answer, a refusal";
    EXPECT_TRUE(connection.closedByPeer(1s));
    EXPECT_EQ(name(), "Ann") << "the hidden rename did not run";
}

TEST_F(Parsing, ambiguousLengthsAndFoldedHeadersAreRefused) {
    // The body sent is always the 8 bytes of "name=Eve", so a lenient reader could take "+8",
    // "8abc" or the first of two lengths and carry out the rename.
    struct Case {
        std::string headers;
        int status;
        const char* why;
    } cases[] = {
        {"Content-Length: 8\r\nContent-Length: 9\r\n", 400, "two different lengths"},
        {"Content-Length: +8\r\n", 400, "\"+8\""},
        {"Content-Length: 8abc\r\n", 400, "\"8abc\""},
        {"Content-Length: 8\r\nX-Note: a\r\n b\r\n", 400, "a folded header"},
        {"Transfer-Encoding: identity\r\n", 501, "a transfer coding the server does not serve"},
    };
    for (const auto& c : cases) {
        // A new connection for each case, so that one refusal cannot affect the next request.
        RawConnection connection(server.port);
        connection.send("POST /api/v1/user/name HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + token + "\r\n" +
                        c.headers + "\r\nname=Eve");
        EXPECT_EQ(statusOf(connection.receive()), c.status) << c.why;
    }
    // One look is enough for all five cases: had any of the renames run, the name would be Eve.
    EXPECT_EQ(name(), "Ann");
    EXPECT_TRUE(server.running());
}

TEST_F(Parsing, aKnownPathWithAnotherMethodIs405AndAnUnknownOne404) {
    // All three requests share this connection, so the test also needs the server to keep it open
    // after a 405. On a closed one statusOf would give 0.
    RawConnection connection(server.port);
    connection.send("GET /api/v1/user/name HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_EQ(statusOf(connection.receive()), 405);
    connection.send("DELETE /api/v1/user/score HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_EQ(statusOf(connection.receive()), 405);
    connection.send("POST /api/v2/anything HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n");
    EXPECT_EQ(statusOf(connection.receive()), 404);
}

} // namespace
} // namespace updraft::server::test
