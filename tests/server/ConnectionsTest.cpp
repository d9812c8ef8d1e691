// Slow, idle and greedy clients against the real binary: the server stays up and serves others.
#include "ServerProcess.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>

namespace updraft::server::test {
namespace {

using namespace std::chrono_literals;

// The body time=1 is six bytes and must match Content-Length: 6, because tests send several copies
// back to back and a wrong length would shift where the next request begins. No Connection header
// is sent, so HTTP/1.1 keeps the connection open and a test can ask again on it.
const std::string configRequest = "POST /api/v1/user/config HTTP/1.1\r\nHost: x\r\n"
                                  "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 6\r\n\r\ntime=1";

// GoogleTest builds a new fixture for each test, so each one has its own folder and database and
// nothing stored by one test reaches the next.
class Connections : public ::testing::Test {
protected:
    updraft::test::TempDir folder;
    // Port 0 lets the system pick a free port, which tests then read from server.port. The
    // timeouts are one and two seconds so that waiting for them stays short. The test's own flags
    // go last, so a test that repeats --header-timeout gives its value after the default 1.
    std::vector<std::string> flags(std::vector<std::string> more) {
        std::vector<std::string> all{
            "--database", (folder / "server.sqlite").string(), "--port", "0", "--header-timeout", "1", "--idle-timeout",
            "2"};
        all.insert(all.end(), more.begin(), more.end());
        return all;
    }
    // A new client's request, answered; how long it took.
    static double freshRequestSeconds(int port) {
        // The steady clock only moves forward, so a change of the system time during the request
        // cannot distort the limits tests compare this with.
        auto started = std::chrono::steady_clock::now();
        Answer answer = call(port, "/api/v1/user/config", {{"time", "1"}});
        // A fatal ASSERT does not compile in a function that returns a value; EXPECT records the
        // failure and still lets the duration go back to the caller.
        EXPECT_EQ(answer.body["result"], "success");
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    }
};

TEST_F(Connections, slowHeaderClientsAreCutOffAndNeverStopOthers) {
    ServerProcess server(flags({}));
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < 40; ++i) {
        slow.push_back(std::make_unique<RawConnection>(server.port));
        // The blank line that ends a head is left out, so the server has to go on waiting for more
        // of this request.
        ASSERT_TRUE(slow.back()->send("POST /api/v1/user/config HTTP/1.1\r\nHost: x\r\n"));
    }
    EXPECT_LT(freshRequestSeconds(server.port), 1.0) << "served while 40 heads trickle in";
    for (auto& connection : slow) {
        // The result of send is ignored because the server may already have closed this
        // connection. All 40 timeouts run side by side, so the loop as a whole waits for about one
        // of them, not 40.
        connection->send("X-Slow: 1\r\n"); // one more line, as a slow client would
        EXPECT_TRUE(connection->closedByPeer(3s)) << "the header timeout ends the request";
    }
    EXPECT_TRUE(server.running());
    EXPECT_LT(freshRequestSeconds(server.port), 1.0);
}

// Empty lines before a request are a request begun: they get the header timeout, and only a few
// are taken, however slowly they come.
TEST_F(Connections, aStreamOfEmptyLinesIsCutOffByTheHeaderTimeout) {
    ServerProcess server(flags({}));
    RawConnection blank(server.port);
    auto started = std::chrono::steady_clock::now();
    bool closed = false;
    // Thirty rounds of 250 ms are 7.5 s at most. A one-second timeout counted from the first line
    // closes the connection after about four rounds, while a two-second one renewed by each line
    // would never run out here. The 4.0 s bound below tells the two apart.
    for (int i = 0; i < 30 && !closed; ++i) {
        blank.send("\r\n");
        closed = blank.closedByPeer(250ms);
    }
    EXPECT_TRUE(closed) << "still open after 30 empty lines";
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(), 4.0)
        << "the one-second header timeout, not the idle one renewed by each line";
    RawConnection many(server.port);
    std::string lines;
    // All twenty lines go out in one send, so the 400 has to come from their number and not from a
    // timeout.
    for (int i = 0; i < 20; ++i) lines += "\r\n";
    many.send(lines);
    EXPECT_EQ(statusOf(many.receive()), 400) << "twenty at once are refused outright";
    EXPECT_TRUE(server.running());
    EXPECT_LT(freshRequestSeconds(server.port), 1.0);
}

TEST_F(Connections, idleKeptAliveConnectionsNeverDelayANewClient) {
    ServerProcess server(flags({}));
    std::vector<std::unique_ptr<RawConnection>> idle;
    for (int i = 0; i < 40; ++i) {
        idle.push_back(std::make_unique<RawConnection>(server.port));
        ASSERT_TRUE(idle.back()->send(configRequest));
        // Waiting for the answer puts each connection in the state under test: one request served,
        // kept open, nothing more sent. Without it the connection would still be waiting for its
        // first head.
        ASSERT_EQ(statusOf(idle.back()->receive()), 200);
    }
    EXPECT_LT(freshRequestSeconds(server.port), 1.0);
    // Four seconds leave room beyond the two-second idle timeout, and connections that closed
    // while an earlier one was awaited return quickly.
    for (auto& connection : idle) EXPECT_TRUE(connection->closedByPeer(4s)) << "the idle timeout closes them";
}

TEST_F(Connections, anAddressOverItsCapIsClosedWhileItsOtherConnectionsWork) {
    ServerProcess server(flags({"--max-connections-per-address", "5"}));
    std::vector<std::unique_ptr<RawConnection>> held;
    for (int i = 0; i < 5; ++i) {
        held.push_back(std::make_unique<RawConnection>(server.port));
        ASSERT_TRUE(held.back()->send(configRequest));
        // Each answer shows that the connection was accepted and counted before the next is
        // opened, so the extra one below is certainly the sixth.
        ASSERT_EQ(statusOf(held.back()->receive()), 200);
    }
    RawConnection extra(server.port);
    EXPECT_TRUE(extra.closedByPeer(1s)) << "the sixth connection";
    ASSERT_TRUE(held[0]->send(configRequest));
    EXPECT_EQ(statusOf(held[0]->receive()), 200) << "the first five still serve";
    // Destroying the last held connection leaves four, so the new one below is the fifth and fits
    // the cap again.
    held.pop_back();
    std::this_thread::sleep_for(100ms); // the server notices the close
    RawConnection again(server.port);
    ASSERT_TRUE(again.send(configRequest));
    EXPECT_EQ(statusOf(again.receive()), 200) << "a freed place is free again";
}

// One connection carries four requests sent at once. The bearer token and the query word secret
// double as markers to search for in the log afterwards.
TEST_F(Connections, pipelinedRequestsAreAnsweredInOrderAndLoggedWithoutSecrets) {
    ServerProcess server(flags({}));
    std::string token = call(server.port, "/api/v1/anonymous", {}).body["data"]["token"];
    RawConnection connection(server.port);
    std::string authorized = "Authorization: Bearer " + token + "\r\n";
    // The third request asks for an unknown path, so a 404 between 200s shows both that answers
    // keep the order of the requests and that an error does not end the connection.
    ASSERT_TRUE(connection.send("GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n"
                                "POST /api/v1/user/profile HTTP/1.1\r\nHost: x\r\n" +
                                authorized + "Content-Length: 0\r\n\r\n" +
                                "GET /api/v1/nothing?secret=1 HTTP/1.1\r\nHost: x\r\n\r\n" + configRequest));
    std::string answers;
    // One receive may bring part of an answer or several, so pieces are collected until four
    // status lines are there, or for 20 tries of up to 500 ms.
    for (int i = 0; i < 20 && statusesOf(answers).size() < 4; ++i) answers += connection.receive(500ms);
    EXPECT_EQ(statusesOf(answers), (std::vector<int>{200, 200, 404, 200}));
    std::this_thread::sleep_for(200ms); // the log is written by a thread of its own
    std::vector<std::string> log = server.outputLines();
    std::string all;
    for (const auto& line : log) all += line;
    EXPECT_NE(all.find("GET /healthz 200"), std::string::npos) << all;
    EXPECT_NE(all.find("POST /api/v1/user/profile 200"), std::string::npos) << all;
    EXPECT_EQ(all.find(token), std::string::npos) << "no token in the access log";
    EXPECT_EQ(all.find("secret"), std::string::npos) << "no query in the access log";
}

TEST_F(Connections, aSecondServerOnATakenPortRefusesToStart) {
    ServerProcess first(flags({}));
    // The second server gets a database of its own, so the port is the only thing the two compete
    // for and the refusal can only be about that.
    Finished second =
        runServer({"--database", (folder / "other.sqlite").string(), "--port", std::to_string(first.port)});
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_NE(second.output.find("cannot listen"), std::string::npos) << second.output;
    EXPECT_LT(freshRequestSeconds(first.port), 1.0) << "the first still serves";
}

// A log collector that stops reading fills the pipe behind standard output and standard error;
// requests that write log lines (every request's access line, a refused score's line) must still
// be answered, readiness too, and SIGTERM must still end the server.
TEST_F(Connections, aStalledLogReaderHoldsUpNoRequestAndNoShutdown) {
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the server starts. The file ends in a line break but the test signs without it,
    // so the server must drop it from the key for the signatures below to match.
    std::ofstream(folder / "signing.key") << "a-stalled-log-signing-key\n";
    ServerProcess server(flags({"--signing-key-file", (folder / "signing.key").string(), "--score-limit", "1000"}),
                         ServerProcess::Output::Stalled);
    RawConnection connection(server.port);
    for (int round = 0; round < 20; ++round) { // about 3,000 access lines: far past a pipe's 64 KiB
        std::string batch;
        for (int i = 0; i < 150; ++i) batch += configRequest;
        ASSERT_TRUE(connection.send(batch));
        std::string answers;
        // Each batch's 150 answers are read before the next batch goes out, so the client never
        // backs up and the unread log is the only thing stalled.
        for (int i = 0; i < 600 && statusesOf(answers).size() < 150; ++i) answers += connection.receive(200ms);
        ASSERT_EQ(statusesOf(answers).size(), 150u) << "round " << round;
    }
    std::string token = call(server.port, "/api/v1/anonymous", {}).body["data"]["token"];
    for (int i = 0; i < 66; ++i) {
        // The value grows with i, so each request has a hash of its own and none repeats an
        // earlier signed one. All are far over the limit of 1000, which is what earns the 422.
        std::map<std::string, std::string> fields{
            {"mode", "single"}, {"value", std::to_string(100000000 + i)}, {"time", timeNow()}};
        // The right side of an assignment is evaluated first since C++17, so the signature is
        // computed before the hash entry exists in the map.
        fields["hash"] = signatureOf(fields, "a-stalled-log-signing-key");
        EXPECT_EQ(call(server.port, "/api/v1/user/score", fields, token).status, 422) << i;
    }
    EXPECT_EQ(call(server.port, "/api/v1/user/config", {{"time", "1"}}).body["result"], "success");
    RawConnection ready(server.port);
    ready.send("GET /readyz HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_EQ(statusOf(ready.receive()), 200);
    server.signal(SIGTERM);
    // A wait that runs out returns -1; the check takes any other status, since only the end of the
    // process matters here.
    EXPECT_NE(server.waitForExit(5s), -1) << "SIGTERM ends the server whatever its log reader does";
}

// Under a low open-file limit the connection cap comes from the limit: connections past it are
// closed at once instead of failing to be accepted over and over (a busy loop that starved
// every other client), and the server serves again as soon as idle ones leave.
TEST_F(Connections, aLowOpenFileLimitCapsConnectionsBelowItWithoutSpinning) {
    // The per-address cap is raised to 2000 so that it cannot trip first: with 400 connections
    // against 256 open files, the file limit has to set the bound.
    ServerProcess server(flags({"--max-connections-per-address", "2000"}), ServerProcess::Output::Read, 256);
    std::vector<std::unique_ptr<RawConnection>> idle;
    for (int i = 0; i < 400; ++i) idle.push_back(std::make_unique<RawConnection>(server.port));
    std::this_thread::sleep_for(200ms);
    double before = server.cpuSeconds();
    std::this_thread::sleep_for(1s);
    // The server has nothing to do during this second. A loop that kept retrying accept would use
    // close to a full second of processor time, well above 0.3.
    EXPECT_LT(server.cpuSeconds() - before, 0.3) << "the server spins on accepting";
    RawConnection late(server.port);
    EXPECT_TRUE(late.closedByPeer(1s)) << "a connection past the cap hears at once";
    EXPECT_TRUE(server.running());
    // The result is ignored because connections past the cap were closed long ago; the loop only
    // waits until the accepted ones have timed out too.
    for (auto& connection : idle) connection->closedByPeer(4s); // the idle timeout lets them go
    idle.clear();
    EXPECT_LT(freshRequestSeconds(server.port), 1.0);
}

TEST_F(Connections, sigtermFinishesTheRequestInProgressClosesIdleOnesAndExits) {
    // The header timeout is raised to five seconds so that it cannot cut off the half-sent request
    // while the signal is being handled.
    ServerProcess server(flags({"--drain-seconds", "3", "--header-timeout", "5"}));
    RawConnection idle(server.port);
    ASSERT_TRUE(idle.send(configRequest));
    ASSERT_EQ(statusOf(idle.receive()), 200);
    RawConnection busy(server.port);
    // Everything but the last three bytes, e=1, is sent, so the request has begun but cannot be
    // answered yet.
    ASSERT_TRUE(busy.send(configRequest.substr(0, configRequest.size() - 3)));
    // The partial request must reach the server before the signal does; otherwise the connection
    // would look idle and be closed with the others.
    std::this_thread::sleep_for(100ms);
    server.signal(SIGTERM);
    EXPECT_TRUE(idle.closedByPeer(1s)) << "an idle connection is closed at once";
    ASSERT_TRUE(busy.send(configRequest.substr(configRequest.size() - 3)));
    std::string answer = busy.receive();
    EXPECT_EQ(statusOf(answer), 200) << "the request in progress is answered";
    EXPECT_NE(answer.find("Connection: close"), std::string::npos);
    int status = server.waitForExit(3s);
    ASSERT_NE(status, -1) << "the server ended";
    // The status is the raw value from wait, so it needs the macros: the server must have exited
    // by itself with code 0, not been killed by the signal.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(Connections, sigtermGivesAStalledClientOnlyTheDrainTime) {
    ServerProcess server(flags({"--drain-seconds", "1", "--header-timeout", "30"}));
    RawConnection stalled(server.port);
    // Six body bytes are announced and only two sent, so the request stays unfinished for good.
    // With a header timeout of 30 s, only the one-second drain can end the server within the
    // bound.
    ASSERT_TRUE(stalled.send("POST /api/v1/user/config HTTP/1.1\r\nHost: x\r\nContent-Length: 6\r\n\r\nti"));
    std::this_thread::sleep_for(100ms);
    auto signalled = std::chrono::steady_clock::now();
    server.signal(SIGTERM);
    int status = server.waitForExit(4s);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - signalled).count();
    ASSERT_NE(status, -1);
    EXPECT_LT(seconds, 3.0) << "the drain deadline, not the client, decides";
}

// Large files are read from disk as their clients take them: greedy clients that never read cost
// the server no memory for what they asked, slow ones get every byte, and stalled ones are let go.
class LargeFiles : public Connections {
protected:
    // A promotion clip of `bytes` bytes whose content tells each offset apart.
    std::string makeClip(const std::string& name, size_t bytes) {
        std::filesystem::create_directories(folder / "promo" / "comet" / "video");
        std::string content(bytes, '\0');
        // The first term repeats every 256 bytes; the second adds one every 4093. Offsets 0 and
        // 4096 thus hold 0 and 1, so a 4096-byte block sent twice or left out shows up in a
        // comparison.
        for (size_t i = 0; i < bytes; ++i) content[i] = static_cast<char>((i * 7 + i / 4093) & 0xff);
        std::ofstream(folder / "promo" / "comet" / "video" / name, std::ios::binary) << content;
        return content;
    }
    std::vector<std::string> serving(std::vector<std::string> more) {
        // The folder is named ahead of the test's flags. Tests call makeClip before they start the
        // server, so the folder and the clip exist by then.
        more.insert(more.begin(), {"--promo-dir", (folder / "promo").string()});
        return flags(more);
    }
    static std::string getClip(const std::string& name) {
        return "GET /promo/comet/video/" + name + " HTTP/1.1\r\nHost: x\r\n\r\n";
    }
    // Everything the connection still delivers, as fast as it comes, until the server closes it
    // (`ended`) or `limit` passes.
    static std::string readToTheEnd(RawConnection& connection, std::chrono::milliseconds limit, bool& ended) {
        std::string out;
        ended = false;
        auto until = std::chrono::steady_clock::now() + limit;
        std::vector<char> buffer(1 << 20);
        while (std::chrono::steady_clock::now() < until) {
            pollfd ready{connection.fd(), POLLIN, 0};
            // Waiting at most 50 ms at a time lets the loop look at its deadline even when nothing
            // arrives.
            if (poll(&ready, 1, 50) <= 0) continue;
            ssize_t n = recv(connection.fd(), buffer.data(), buffer.size(), 0);
            // Zero is an orderly close and a negative result an error such as a reset; both count
            // as the server having ended the connection.
            if (n <= 0) {
                ended = true;
                break;
            }
            out.append(buffer.data(), static_cast<size_t>(n));
        }
        return out;
    }
    static std::string bodyOf(const std::string& answer) {
        // Four characters skip the blank line after the head. While the head is incomplete the
        // body is empty, so callers can ask after every read.
        size_t end = answer.find("\r\n\r\n");
        return end == std::string::npos ? std::string() : answer.substr(end + 4);
    }
};

TEST_F(LargeFiles, clientsThatNeverReadCostNoMemoryForTheFileTheyAskedFor) {
    makeClip("big.mp4", 40u << 20);
    ServerProcess server(serving({}));
    size_t before = server.residentBytes();
    std::vector<std::unique_ptr<RawConnection>> greedy;
    for (int i = 0; i < 30; ++i) {
        greedy.push_back(std::make_unique<RawConnection>(server.port));
        ASSERT_TRUE(greedy.back()->send(getClip("big.mp4")));
    }
    size_t most = 0;
    for (int i = 0; i < 20; ++i) {
        std::this_thread::sleep_for(100ms);
        // Memory is sampled for two seconds and the peak kept, since a single reading could miss
        // it. Held in full, the answers would take 30 times 40 MB, 1200 MB, against the 150 MB
        // allowed.
        most = std::max(most, server.residentBytes());
    }
    std::printf("resident memory: %zu MB before, at most %zu MB with 30 unread 40 MB answers\n", before >> 20,
                most >> 20);
    EXPECT_LT(most, size_t{150} << 20) << "30 answers of 40 MB are not held in memory";
    EXPECT_LT(freshRequestSeconds(server.port), 1.0) << "another client is served meanwhile";
    EXPECT_TRUE(server.running());
}

TEST_F(LargeFiles, aSlowClientReceivesTheWholeFilePastTheWriteTimeout) {
    std::string clip = makeClip("clip.mp4", 20u << 20);
    ServerProcess server(serving({"--write-timeout", "2"}));
    RawConnection slow(server.port);
    ASSERT_TRUE(slow.send(getClip("clip.mp4")));
    // 1 MB every quarter second: the answer takes about five seconds, over twice the timeout,
    // yet bytes are taken all along.
    std::string answer;
    std::vector<char> buffer(1 << 20);
    auto started = std::chrono::steady_clock::now();
    // The extra 1024 bytes leave room for the head, which is counted in answer but not in clip.
    while (answer.size() < clip.size() + 1024 && std::chrono::steady_clock::now() - started < 30s) {
        pollfd ready{slow.fd(), POLLIN, 0};
        if (poll(&ready, 1, 3000) <= 0) break;
        // MSG_WAITALL fills the whole 1 MB buffer before returning, so the pause below sets the
        // pace. The last read finds less than that and returns short once the server closes the
        // connection.
        ssize_t n = recv(slow.fd(), buffer.data(), buffer.size(), MSG_WAITALL);
        if (n <= 0) break;
        answer.append(buffer.data(), static_cast<size_t>(n));
        if (bodyOf(answer).size() >= clip.size()) break;
        std::this_thread::sleep_for(250ms);
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_EQ(statusOf(answer), 200);
    std::string body = bodyOf(answer);
    EXPECT_EQ(body.size(), clip.size()) << "cut off after " << seconds << " s";
    // Comparing inside EXPECT_TRUE keeps a failure from printing two 20 MB strings.
    EXPECT_TRUE(body == clip) << "the bytes are the file's";
    // Twenty pauses of 250 ms alone take five seconds, so a complete file always passes this; it
    // guards the test's own pace.
    EXPECT_GT(seconds, 3.0) << "the client was slower than the write timeout";
}

TEST_F(LargeFiles, aClientThatStopsReadingIsCutOffAfterTheWriteTimeout) {
    makeClip("big.mp4", 40u << 20);
    ServerProcess server(serving({"--write-timeout", "2"}));
    RawConnection stalled(server.port);
    ASSERT_TRUE(stalled.send(getClip("big.mp4")));
    std::this_thread::sleep_for(3500ms); // the timeout, and some
    bool ended = false;
    // Reading starts only after the cut, so what arrives are bytes already queued in the socket
    // buffers, followed by the close.
    std::string taken = readToTheEnd(stalled, 5s, ended);
    EXPECT_TRUE(ended) << "the connection is closed";
    EXPECT_EQ(statusOf(taken), 200);
    EXPECT_LT(taken.size(), size_t{40} << 20) << "not the whole file: what was queued before the cut";
    EXPECT_LT(freshRequestSeconds(server.port), 1.0);
}

} // namespace
} // namespace updraft::server::test
