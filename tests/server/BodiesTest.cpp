// Request bodies against the real binary: limits hold on the wire, before anything is decoded.
#include "ServerProcess.h"

#include "server/CommandLine.h"
#include "server/api/Crypto.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace updraft::server::test {
namespace {

using namespace std::chrono_literals;

// Each test gets its own server process with a new database, and one player signed up and named
// Ann over the API. The members must stay in this order: the server needs the folder's path, the
// token comes from a request to the running server, and destruction in reverse ends the server's
// object before its folder's.
class Bodies : public ::testing::Test {
protected:
    updraft::test::TempDir folder;
    ServerProcess server{{"--database", (folder / "server.sqlite").string(), "--port", "0"}};
    std::string token = call(server.port, "/api/v1/anonymous", {}).body["data"]["token"];

    void SetUp() override { ASSERT_EQ(call(server.port, "/api/v1/user/name", {{"name", "Ann"}}, token).status, 200); }
    // The result ends with the blank line that closes the headers, so extra must be empty or whole
    // header lines, each with its own CRLF. A body can be appended directly.
    std::string head(const std::string& path, const std::string& extra) {
        return "POST " + path + " HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + token +
               "\r\nContent-Type: application/x-www-form-urlencoded\r\n" + extra + "\r\n";
    }
    std::string name() { return call(server.port, "/api/v1/user/profile", {}, token).body["data"]["name"]; }
    void expectServing() {
        EXPECT_TRUE(server.running());
        EXPECT_EQ(call(server.port, "/api/v1/user/config", {}).body["result"], "success");
    }
};

// At 841 bytes the body is far below the size limit, so the 415 can only come from its encoding.
// Reading the name back shows that nothing was stored.
TEST_F(Bodies, encodedBodiesAreRefusedWithoutBeingInflated) {
    for (const char* encoding : {"br", "gzip", "deflate"}) {
        RawConnection connection(server.port);
        // A few bytes that would inflate hugely; the server never looks inside.
        std::string body(841, '\x1b');
        connection.send(head("/api/v1/user/name", std::string("Content-Encoding: ") + encoding +
                                                      "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n") +
                        body);
        EXPECT_EQ(statusOf(connection.receive()), 415) << encoding;
    }
    EXPECT_EQ(name(), "Ann");
    expectServing();
}

TEST_F(Bodies, hugeDeclaredBodiesAreRefusedBeforeTheirFirstByte) {
    struct Case {
        std::string framing;
        const char* why;
    } cases[] = {
        {"Content-Length: 524288000\r\n\r\n", "a 500 MiB length"},
        {"Transfer-Encoding: chunked\r\n\r\n1F400000\r\n", "a 500 MiB chunk"},
        {"Content-Length: 262145\r\n\r\n", "one byte over 256 KiB"},
    };
    for (const auto& c : cases) {
        RawConnection connection(server.port);
        // Cutting the last two characters removes the blank line, so the framing header still
        // joins the header block and brings its own blank line. No body byte follows; the chunked
        // case sends just its size line, where hexadecimal 1F400000 is 524288000.
        connection.send(head("/api/v1/user/name", "").substr(0, head("/api/v1/user/name", "").size() - 2) + c.framing);
        EXPECT_EQ(statusOf(connection.receive()), 413) << c.why;
        EXPECT_TRUE(connection.closedByPeer(1s)) << c.why;
    }
    expectServing();
}

TEST_F(Bodies, manySmallChunksStopAtTheLimit) {
    RawConnection connection(server.port);
    connection.send(head("/api/v1/user/name", "Transfer-Encoding: chunked\r\n"));
    // The size is hexadecimal: 400 is 1024 bytes of data, so 256 chunks make exactly 256 KiB and
    // the 257th goes over.
    std::string chunk = "400\r\n" + std::string(1024, 'a') + "\r\n";
    std::string answer;
    for (int i = 0; i < 300 && answer.empty(); ++i) {
        // A failed send may mean the server has already answered and closed, so the loop ends and
        // the answer is read below.
        if (!connection.send(chunk)) break;
        // Waiting for an answer starts with the 256th chunk (i is 255), which just fills the
        // limit. The terminating zero chunk is never sent, so a complete body cannot be what
        // prompts the answer.
        if (i >= 255) answer = connection.receive(50ms);
    }
    if (answer.empty()) answer = connection.receive();
    EXPECT_EQ(statusOf(answer), 413);
    EXPECT_EQ(name(), "Ann");
    expectServing();
}

TEST_F(Bodies, chunkedAndContinuedBodiesAreServedLikeAnyOther) {
    RawConnection chunked(server.port);
    chunked.send(head("/api/v1/user/name", "Transfer-Encoding: chunked\r\n") + "5\r\nname=\r\n3\r\nBea\r\n0\r\n\r\n");
    EXPECT_EQ(statusOf(chunked.receive()), 200);
    EXPECT_EQ(name(), "Bea");

    RawConnection continued(server.port);
    // The 17 bytes of the body are held back until the interim 100 arrives; the final status then
    // comes on the same connection.
    continued.send(head("/api/v1/user/onesignal", "Expect: 100-continue\r\nContent-Length: 17\r\n"));
    EXPECT_EQ(statusOf(continued.receive()), 100) << "asked to go on";
    continued.send("onesignalid=p-123");
    EXPECT_EQ(statusOf(continued.receive()), 200);
    EXPECT_EQ(call(server.port, "/api/v1/user/profile", {}, token).body["data"]["onesignal_id"], "p-123");
}

TEST_F(Bodies, formBodiesUpToTheDocumentedLimitsArrive) {
    // 100 KiB of progress: far over 8 KiB, under the 128 KiB progress limit.
    std::string progress = R"({"pad":")" + std::string(100 * 1024, 'p') + R"("})";
    std::map<std::string, std::string> fields{{"progress", progress}, {"time", timeNow()}};
    // The right side of an assignment is evaluated first, so the signature covers progress and
    // time but not the hash entry itself.
    fields["hash"] = signatureOf(fields, localSigningKey);
    Answer saved = call(server.port, "/api/v1/user/progress", fields, token);
    EXPECT_EQ(saved.status, 200) << saved.body.dump().substr(0, 200);
    httplib::Client client("127.0.0.1", server.port);
    auto read = client.Get("/api/v1/user/progress", {{"Authorization", "Bearer " + token}});
    ASSERT_TRUE(read);
    EXPECT_EQ(nlohmann::json::parse(read->body)["progress"], progress);
}

} // namespace
} // namespace updraft::server::test
