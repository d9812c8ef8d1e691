/*
 * Tests the transport below GameService by looking at the raw requests it sends and by feeding it
 * chosen answers. RecordingServer runs on threads of its own and stores what arrives under a
 * mutex, while Transport sends through ServerComponent and collects results in successes and
 * failures. Callbacks run as frames are stepped, so a test sets the answer, sends, calls settle
 * and then inspects both sides. The settings and the component are reached through singletons, so
 * a test that needs special values sets them before it sends.
 */
#include "ClientHarness.h"

#include "backend/GameService.h"
#include "platform/core/Settings.h"
#include "platform/io/Preferences.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <mutex>
#include <netinet/in.h>
#include <optional>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace updraft::test {
namespace {

// An HTTP server that records what it receives and answers as told.
class RecordingServer {
public:
    // get_header_value gives an empty string for an absent header, so hasAuthorization is what
    // tells a missing header from an empty one.
    struct Seen {
        std::string method, target, body, authorization;
        bool hasAuthorization = false;
    };

    RecordingServer() {
        auto record = [this](const httplib::Request& req, httplib::Response& res) {
            // Handlers run on the HTTP library's threads while the test thread reads seen and
            // changes the answer, so both sides take this lock.
            std::lock_guard guard(lock);
            seen.push_back({req.method, req.target, req.body, req.get_header_value("Authorization"),
                            req.has_header("Authorization")});
            res.status = status;
            res.set_content(body, "application/json");
        };
        http.Get("/.*", record);
        http.Post("/.*", record);
        // Binds before the thread starts, so the port is known and url() is valid once the
        // constructor returns. The system picks a free port, which avoids clashes between runs.
        port = http.bind_to_any_port("127.0.0.1");
        serving = std::thread([this] { http.listen_after_bind(); });
    }
    // stop makes listen_after_bind return, which lets join finish. The join must come before the
    // fields are destroyed, because the handlers use them and a thread still joinable would end
    // the process.
    ~RecordingServer() {
        http.stop();
        serving.join();
    }
    // The answer stays in force for later requests until it is changed again.
    void answer(int code, std::string text) {
        std::lock_guard guard(lock);
        status = code;
        body = std::move(text);
    }
    // Needs at least one recorded request, since back() on an empty vector is undefined; call
    // settle first. It returns a copy, which stays valid after the lock is released.
    Seen last() {
        std::lock_guard guard(lock);
        return seen.back();
    }
    size_t count() {
        std::lock_guard guard(lock);
        return seen.size();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port); }

private:
    httplib::Server http;
    int port = 0;
    std::thread serving;
    std::mutex lock;
    std::vector<Seen> seen;
    int status = 200;
    std::string body = R"({"result":"success"})";
};

class Transport : public ::testing::Test {
protected:
    // Declared first so that it outlives the client, whose kept-alive connections end first.
    RecordingServer stub;
    EngineHarness harness;
    std::vector<std::string> successes, failures;

    void SetUp() override {
        Settings::instance().set("backend_url", stub.url());
        // This text reappears at the start of the string hashed in the signed score test, so the
        // two must change together.
        Settings::instance().set("enc_str", "abcdefghijklmnopqrstuvw");
    }
    ServerComponent& server() { return ServerComponent::Instance(); }
    // fields may be null for a request without parameters. The map is passed by pointer and the
    // transport may change it, as it does when it takes the token out.
    LoadingItemPtr send(const std::string& method, ServerComponent::Parameters* fields, bool isSecure = false) {
        return server().send<ServerResponse>(
            stub.url() + "/svc", method, fields, [this](const ServerResponse& r) { successes.push_back(r.result); },
            [this](const std::string& text) { failures.push_back(text); }, isSecure);
    }
    // Steps frames until nothing is in flight, then two more, so callbacks have run before the
    // checks.
    void settle() { pumpUntilIdle(harness); }
};

TEST_F(Transport, configurationRequestCarriesTimeButNoAuthorization) {
    // Stores a token on purpose: the missing header then shows that the configuration request
    // leaves it out, not that there was none to send.
    Preferences::device().setString("playerToken", "stored-token");
    GameService::getConfig([](const ConfigResponse&) {}, [](const std::string&) {});
    settle();
    auto seen = stub.last();
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.target, "/api/v1/user/config");
    EXPECT_FALSE(seen.hasAuthorization);
    ASSERT_TRUE(seen.body.starts_with("time="));
    EXPECT_EQ(seen.body.find('&'), std::string::npos) << "time is the only field";
    // substr(5) drops "time=", so the rest must read as a plausible time in whole seconds.
    EXPECT_GT(std::stoll(seen.body.substr(5)), 1700000000);
}

TEST_F(Transport, aSignedScoreCoversKeyModeTimeAndValue) {
    ServerComponent::Parameters fields{{"mode", "single"}, {"value", "120"}, {"time", "1766577600"}, {"token", "tok"}};
    send("POST", &fields, true);
    settle();
    // The hash covers key, mode, time and value joined without separators: the key, then "single",
    // "1766577600" and "120". The body instead lists its fields by ascending key, and the token
    // travels in the header, outside both.
    std::string expected = ServerComponent::MD5Hash("abcdefghijklmnopqrstuvwsingle1766577600120");
    auto seen = stub.last();
    EXPECT_EQ(seen.body, "hash=" + expected + "&mode=single&time=1766577600&value=120");
    EXPECT_EQ(seen.authorization, "Bearer tok");
    EXPECT_EQ(fields.count("token"), 0u) << "the token left the dictionary";
    EXPECT_EQ(ServerComponent::MD5Hash(""), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST_F(Transport, getPutsEscapedFieldsInTheQuery) {
    ServerComponent::Parameters fields{{"id", "5"}, {"time", "77"}};
    send("GET", &fields);
    settle();
    EXPECT_EQ(stub.last().target, "/svc?id=5&time=77");
    EXPECT_EQ(stub.last().method, "GET");

    ServerComponent::Parameters odd{{"q", "a b&c=d/é"}, {"time", "1"}};
    send("GET", &odd);
    settle();
    // A space becomes +, the reserved characters & = / become percent codes, and é becomes two
    // codes because it takes two bytes in UTF-8. Left unescaped, the & would split the value into
    // two fields.
    EXPECT_EQ(stub.last().target, "/svc?q=a+b%26c%3Dd%2F%C3%A9&time=1");

    send("GET", nullptr);
    settle();
    // Null fields still leave the question mark in the target.
    EXPECT_EQ(stub.last().target, "/svc?");
    EXPECT_FALSE(stub.last().hasAuthorization);
}

TEST_F(Transport, gameServiceOperationsBuildTheirFieldsAsTheProtocolSays) {
    Preferences::device().setString("playerToken", "tok");
    auto ignore = [](const std::string&) {};
    // Fields other than "time", in the order the form carries them (ascending keys).
    auto fieldsOf = [](std::string text) {
        std::string kept;
        for (size_t start = 0; start < text.size();) {
            // find gives npos for the last pair, and min turns that into the end of the text;
            // start then passes the size and the loop stops. "mode=duel&time=5&win=1" becomes
            // "mode=duel&win=1".
            size_t end = std::min(text.find('&', start), text.size());
            std::string pair = text.substr(start, end - start);
            if (!pair.starts_with("time=")) kept += (kept.empty() ? "" : "&") + pair;
            start = end + 1;
        }
        return kept;
    };

    GameService::getBoxDetails(
        7, [](const UserBoxDetailsResponse&) {}, ignore);
    settle();
    EXPECT_EQ(stub.last().method, "GET");
    // Compares just the beginning, because the time value differs from run to run.
    EXPECT_TRUE(stub.last().target.starts_with("/api/v1/user/userBoxDetails?id=7&time=")) << stub.last().target;
    EXPECT_EQ(stub.last().target.find("tok"), std::string::npos) << "the token never goes in the query";
    EXPECT_EQ(stub.last().authorization, "Bearer tok");

    GameService::updateMultiplayerScore(
        true, 12, [](const RankResponse&) {}, ignore, "opp", "duel");
    settle();
    // The flag true is sent as win=1 and the number 12 as opponent_trophies; the fields come out
    // in key order, not in argument order.
    EXPECT_EQ(fieldsOf(stub.last().body), "mode=duel&opponent_id=opp&opponent_trophies=12&win=1");

    GameService::getConfigByKeys(
        {"show_ads", "show_ads_time_seconds"}, [](const ConfigResponse&) {}, ignore);
    settle();
    // The keys travel as one field joined by commas, and the comma itself is escaped as %2C.
    EXPECT_EQ(fieldsOf(stub.last().body), "keys=show_ads%2Cshow_ads_time_seconds");

    GameService::submitScore(
        "single", "120", [](const ServerResponse&) {}, ignore);
    settle();
    EXPECT_EQ(stub.last().target, "/api/v1/user/score");
    EXPECT_TRUE(stub.last().body.starts_with("hash=")) << "signed";
    // Skips the hash, whose value changes with the time: "hash=" is 5 characters, the MD5 text 32
    // and the & one, 38 in total.
    EXPECT_EQ(fieldsOf(stub.last().body).substr(38), "mode=single&value=120");
}

TEST_F(Transport, failureTextsComeFromTheMessageOrTheStatus) {
    struct Case {
        int status;
        std::string body;
        std::string text;
        const char* why;
    } cases[] = {
        {400, R"({"result":"fail","message":"the name is empty"})", "the name is empty", "the message member"},
        {400, R"({"message":null})", "400 Bad Request", "a null message"},
        {400, R"({"result":"fail"})", "400 Bad Request", "no message"},
        {401, "", "401 Unauthorized", "an empty body"},
        {500, R"(503 {"message":"x"})", "500 Internal Server Error", "a body starting with 503 is not read"},
        {404, "not json", "404 Not Found", "a body that is not JSON"},
    };
    // The cases share one fixture, so failures is emptied for each; successes needs no clearing
    // because it must stay empty throughout.
    for (const auto& c : cases) {
        stub.answer(c.status, c.body);
        failures.clear();
        ServerComponent::Parameters fields{{"time", "1"}};
        send("POST", &fields);
        settle();
        ASSERT_EQ(failures.size(), 1u) << c.why;
        EXPECT_EQ(failures[0], c.text) << c.why;
        EXPECT_TRUE(successes.empty()) << c.why;
    }
}

TEST_F(Transport, aNonSuccessResultStillReachesTheCallback) {
    // The HTTP status picks the callback, not the result member: a 200 with "fail" goes to the
    // success callback, and the caller has to read result.
    stub.answer(200, R"({"result":"fail","message":"no"})");
    ServerComponent::Parameters fields{{"time", "1"}};
    send("POST", &fields);
    settle();
    EXPECT_EQ(successes, std::vector<std::string>{"fail"});
    EXPECT_TRUE(failures.empty());
}

TEST_F(Transport, aSuccessThatIsNotJsonGoesToOnFailure) {
    // A 200 alone is not enough either: a body that can't be parsed, such as a proxy's page, has
    // to reach the failure callback.
    stub.answer(200, "<html>proxy error</html>");
    ServerComponent::Parameters fields{{"time", "1"}};
    send("POST", &fields);
    settle();
    EXPECT_TRUE(successes.empty());
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("not valid JSON"), std::string::npos);
}

TEST_F(Transport, stopSilencesARequestAndStopAllSparesTheUnstoppable) {
    ServerComponent::Parameters a{{"time", "1"}}, b{{"time", "1"}}, c{{"time", "1"}};
    // No frame is stepped between these sends and the stops, so the three requests are still
    // pending when they are stopped.
    auto stopped = send("POST", &a);
    auto kept = send("POST", &b);
    // The flag is set after sending, so it must be read when stop is called and not when the
    // request is made.
    kept->stoppable = false;
    auto alsoStopped = send("POST", &c);
    server().stop(kept);
    EXPECT_EQ(server().loadingItems.size(), 3u) << "stop does nothing to an unstoppable item";
    server().stopAll();
    ASSERT_EQ(server().loadingItems.size(), 1u);
    EXPECT_EQ(server().loadingItems[0], kept);
    // A stopped item is marked completed and lets go of its request, which is how holders of the
    // pointer can tell.
    EXPECT_TRUE(stopped->completed);
    EXPECT_FALSE(stopped->www);
    settle();
    // Three requests went out, and the two stopped ones must reach neither callback.
    EXPECT_EQ(successes.size(), 1u) << "only the unstoppable request was answered";
    EXPECT_TRUE(failures.empty());
    EXPECT_TRUE(server().loadingItems.empty());
    EXPECT_TRUE(server().loadingDictionary.empty());

    server().stop(kept); // already answered: nothing happens
    server().stop(alsoStopped);
    EXPECT_EQ(successes.size(), 1u);
}

TEST_F(Transport, debugLogNeverShowsAToken) {
    LogCapture log;
    stub.answer(200, R"({"result":"success","data":{"token":"s3cr3t-token","user":{"name":"Ann"}}})");
    std::optional<LoginResponse> login;
    GameService::anonymousLogin([&](const LoginResponse& r) { login = r; }, [](const std::string&) {});
    settle();
    ASSERT_TRUE(login && login->data);
    EXPECT_EQ(login->data->token, "s3cr3t-token") << "the caller still gets it";
    // Without this check the next one would also pass if nothing were logged. "Ann" comes from the
    // same answer as the token, so the log must show the answer with the token taken out.
    EXPECT_TRUE(log.contains("Ann")) << "the answer is logged";
    EXPECT_FALSE(log.contains("s3cr3t-token"));
}

TEST_F(Transport, aStalledServerFailsWithinTheTotalTimeAndTheLogSaysWhy) {
    // A port that takes connections and never answers.
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed address leaves the port at 0, which asks the system for a free one; getsockname
    // below then reads which it gave.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), size), 0);
    // The system completes connections for a listening socket even though accept is not called, so
    // the client connects and then waits for an answer. That exercises the time limit and not a
    // refused connection.
    ASSERT_EQ(listen(listener, 4), 0);
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
    Settings::instance().set("backend_url", "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)));
    // One second for the request against five for the pump, so a client that ignored its limit
    // would fail the test instead of hanging it.
    Settings::instance().set("backend_timeout_seconds", "1");
    LogCapture log;
    std::string text;
    GameService::getConfig([](const ConfigResponse&) {}, [&](const std::string& t) { text = t; });
    EXPECT_TRUE(pumpUntil(
        harness, [&] { return !text.empty(); }, std::chrono::seconds(5)))
        << "the failure callback comes, not an endless wait";
    EXPECT_TRUE(log.contains("/api/v1/user/config failed")) << "the log names the request and the reason";
    // Settings outlive this test, so the one second limit is lifted again for those that follow.
    Settings::instance().set("backend_timeout_seconds", "20");
    close(listener);
}

TEST(HttpDate, readsTheStandardFormOnly) {
    EXPECT_EQ(parseHttpDate("Sun, 06 Nov 1994 08:49:37 GMT"), 784111777);
    EXPECT_EQ(parseHttpDate("Thu, 24 Dec 2026 04:00:00 GMT"), 1798084800);
    // The same moment in the older form with a two-digit year, then a zone other than GMT, then
    // empty text; -1 is the answer for a date that can't be read.
    EXPECT_EQ(parseHttpDate("Sunday, 06-Nov-94 08:49:37 GMT"), -1);
    EXPECT_EQ(parseHttpDate("Sun, 06 Nov 1994 08:49:37 PST"), -1);
    EXPECT_EQ(parseHttpDate(""), -1);
}

TEST_F(Transport, aClosedPortFailsWithTheClientsText) {
    // Port 1 normally has no listener, so the connection is refused at once. The wording depends
    // on the HTTP client, so the test asks just for some text.
    Settings::instance().set("backend_url", "http://127.0.0.1:1");
    std::string text;
    GameService::getConfig([](const ConfigResponse&) {}, [&](const std::string& t) { text = t; });
    settle();
    EXPECT_FALSE(text.empty());
}

} // namespace
} // namespace updraft::test
