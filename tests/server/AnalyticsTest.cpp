/*
 * Follows analytics events from a signed upload into the store and out again as the run-end
 * report. Small helpers write event records as JSON text and join them into a batch. The upload
 * tests post such batches to a ServerFixture, then look at both the HTTP answer and the number of
 * lines the store holds, since a refusal must leave nothing behind. The fixture's clock is moved
 * by hand, so rate windows and retention days pass without waiting. The report tests feed the same
 * kind of lines straight to buildRunEndReport, and the last one fills a database file and runs the
 * server process on it.
 */
#include "ServerFixture.h"
#include "ServerProcess.h"

#include "platform/io/FileSystem.h"
#include "platform/net/FormEncoding.h"
#include "server/api/AnalyticsReport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace updraft::server::test {
namespace {

using nlohmann::json;

constexpr const char* uploadPath = "/api/v1/user/analytics";
constexpr const char* device = "0123456789abcdef0123456789abcdef";

// Numbers travel as strings inside "values", so a caller can pass text that is no number, as
// knownRuns does with the score "many". An empty level leaves the key out altogether, which the
// report shows as level -1.
std::string gameOverLine(const std::string& level, const std::string& obstacle, const std::string& score,
                         const std::string& pressTime) {
    json values = {
        {"pressTime", pressTime}, {"pattern", "2"}, {"obstacle", obstacle}, {"score", score}, {"GameTime", "20"}};
    if (!level.empty()) values["level"] = level;
    return json{{"time", "2026-12-24T07:00:00.000Z"}, {"service", "engine"}, {"event", "gameOver"}, {"values", values}}
        .dump();
}

// Unlike a game over, this record carries one parameter and its value at the top level, under the
// service "events", so a count of "engine" lines passes it by.
std::string eventLine(const std::string& event, const std::string& parameter, const std::string& value) {
    return json{{"time", "2026-12-24T07:00:00.000Z"},
                {"service", "events"},
                {"event", event},
                {"parameter", parameter},
                {"value", value}}
        .dump();
}

// The last line gets its newline too, so a caller can append another record directly: one + "not
// json\n" makes the bad text event 2.
std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) text += line + "\n";
    return text;
}

struct AnalyticsUpload : ::testing::Test {
    // The server must be declared before the token: members are initialized in declaration order,
    // and the token comes from a login on that server.
    ServerFixture server;
    std::string token = server.login();

    Answer upload(const std::string& batch, const std::string& events) {
        return server.postSigned(uploadPath, {{"device", device}, {"batch", batch}, {"events", events}}, token);
    }
    // Counts the game overs of every account together, so a test that uses two accounts sees the
    // sum.
    size_t stored() { return server.store().analyticsLines("engine", "gameOver").size(); }
};

TEST_F(AnalyticsUpload, aBatchSentAgainIsAcknowledgedAndStoredOnce) {
    std::string events = joined({gameOverLine("0", "Plane", "40", "1.5"), gameOverLine("1", "Missile", "90", "2")});
    Answer first = upload("1", events);
    ASSERT_EQ(first.status, 200) << first.body.dump();
    EXPECT_EQ(first.body["stored"], 2);
    EXPECT_EQ(first.body["duplicate"], false);

    // The same number and the same events again: the answer must still be a success, or the device
    // would keep sending a batch that is already held. The count stays at 2.
    Answer again = upload("1", events);
    EXPECT_EQ(again.status, 200) << "the device must learn that the server holds it";
    EXPECT_EQ(again.body["result"], "success");
    EXPECT_EQ(again.body["duplicate"], true);
    EXPECT_EQ(stored(), 2u);

    EXPECT_EQ(upload("2", joined({gameOverLine("0", "Plane", "12", "0.5")})).body["stored"], 1);
    EXPECT_EQ(stored(), 3u);
    // Another account's device with the same numbers is not mistaken for this one.
    std::string other = server.login();
    // Same device id, batch number and events, but another account's token. A batch is therefore
    // recognized within its account, and two more lines bring the 3 held to 5.
    Answer theirs = server.postSigned(uploadPath, {{"device", device}, {"batch", "1"}, {"events", events}}, other);
    EXPECT_EQ(theirs.body["duplicate"], false);
    EXPECT_EQ(stored(), 5u);
}

TEST_F(AnalyticsUpload, refusesWhatItCannotTrustOrHold) {
    const std::string one = joined({gameOverLine("0", "Plane", "40", "1.5")});
    // One event past the limit of 500, yet still within the byte limit: a line is 129 characters
    // and a newline, and 501 x 130 = 65130, below 65536. So the refusal can only come from the
    // count.
    std::vector<std::string> many(501, eventLine("ad_requested", "ad_placement", "rewarded-video"));
    // Grown until it just passes 65536 bytes: lines of 2116 bytes give 63480 after 30 and 65596
    // after 31. With only 31 events, the count limit plays no part.
    std::string large;
    while (large.size() <= 64 * 1024) large += eventLine("ad_requested", "ad_placement", std::string(2000, 'x')) + "\n";
    struct Case {
        const char* what;
        std::function<Answer()> send;
        int status;
        const char* message;
    };
    // The cases run in order against one server and account, and nearly all use batch 1. If one of
    // them were stored by mistake, later ones could be answered as duplicates, so each depends on
    // the refusals before it leaving no trace.
    const std::vector<Case> cases = {
        {"no token",
         [&] {
             return server.postSigned(uploadPath, {{"device", device}, {"batch", "1"}, {"events", one}}, "");
         },
         401, "401 Unauthorized"},
        {"an unknown token",
         [&] {
             return server.postSigned(uploadPath, {{"device", device}, {"batch", "1"}, {"events", one}},
                                      std::string(43, 'A'));
         },
         401, "401 Unauthorized"},
        {"no signature",
         [&] {
             // The time is given and current, so the missing "hash" is the one thing wrong with
             // this request.
             return server.post(
                 uploadPath,
                 {{"device", device}, {"batch", "1"}, {"events", one}, {"time", std::to_string(server.clock.load())}},
                 token);
         },
         400, "the request is not signed"},
        {"a signature over other events",
         [&] {
             std::map<std::string, std::string> fields{
                 {"device", device}, {"batch", "1"}, {"events", one}, {"time", std::to_string(server.clock.load())}};
             // Signed for the score 40, then the events are swapped for a score of 99999 while the
             // old hash stays. A hash that is present but does not match gives 403, where a
             // missing one gives 400.
             fields["hash"] = signatureOf(fields);
             fields["events"] = joined({gameOverLine("0", "Plane", "99999", "1.5")});
             return server.post(uploadPath, fields, token);
         },
         403, "bad signature"},
        {"too many events", [&] { return upload("1", joined(many)); }, 413, "more than 500 events"},
        {"too many bytes", [&] { return upload("1", large); }, 413, "larger than 65536 bytes"},
        {"a body beyond the server's limit",
         [&] { return server.postRaw(uploadPath, "events=" + std::string(300 * 1024, 'x') + "&batch=1", token); }, 413,
         ""},
        {"a line that is not a record", [&] { return upload("1", one + "not json\n"); }, 400,
         "event 2 is not an analytics record"},
        {"a record without its time",
         [&] {
             // The newline is a separate literal because a raw string would keep \n as two
             // characters.
             return upload("1", R"({"service":"engine"})"
                                "\n");
         },
         400, "event 1 is not an analytics record"},
        {"no events", [&] { return upload("1", "\n"); }, 400, "no events"},
        {"a bad device id",
         [&] {
             return server.postSigned(uploadPath, {{"device", "phone 1"}, {"batch", "1"}, {"events", one}}, token);
         },
         400, "bad \"device\""},
        {"batch 0", [&] { return upload("0", one); }, 400, "not a batch number"},
    };
    for (const Case& c : cases) {
        Answer answer = c.send();
        EXPECT_EQ(answer.status, c.status) << c.what << ": " << answer.body.dump();
        // A case with an empty message checks the status alone.
        if (*c.message) {
            EXPECT_NE(answer.body.value("message", "").find(c.message), std::string::npos)
                << c.what << ": " << answer.body.dump();
        }
    }
    EXPECT_EQ(stored(), 0u) << "nothing refused was kept";
    // Batch 1 was refused many times above. A count of 1 rather than a duplicate shows that a
    // refusal does not use up the number.
    EXPECT_EQ(upload("1", one).body["stored"], 1) << "and the batch number is still free";
}

// A batch of `count` small game overs.
std::string gameOvers(int count) {
    // The shortest game over used here, 51 bytes with its newline, so even 500 of them (25500
    // bytes) stay within the byte limit. It has no "values": the store takes it, but the report
    // would count it as unreadable.
    std::vector<std::string> lines(count, R"({"time":"t","service":"engine","event":"gameOver"})");
    return joined(lines);
}

// A signed upload as a client behind the trusted proxy at 127.0.0.1 sends it from `address`.
Answer uploadFrom(ServerFixture& server, const std::string& address, const std::string& token, const std::string& batch,
                  const std::string& events) {
    // Signed by hand because this request needs its own X-Forwarded-For header. The hash is
    // computed last, over the other four fields.
    std::map<std::string, std::string> fields{
        {"device", device}, {"batch", batch}, {"events", events}, {"time", std::to_string(server.clock.load())}};
    fields["hash"] = signatureOf(fields);
    httplib::Client client("127.0.0.1", server.port());
    auto result = client.Post(uploadPath, {{"Authorization", "Bearer " + token}, {"X-Forwarded-For", address}},
                              formEncode(fields), "application/x-www-form-urlencoded");
    if (!result) throw std::runtime_error("no answer");
    // With exceptions turned off, a body that is not JSON becomes a discarded value instead of
    // throwing, so the status can still be checked.
    return {result->status, json::parse(result->body, nullptr, false)};
}

HttpServer::Options behindProxy() {
    HttpServer::Options options;
    options.trustedProxies = {"127.0.0.1"};
    return options;
}

// Accounts are cheap to make, so the account's limit alone does not bound what one address adds.
TEST(AnalyticsLimits, anAddressIsLimitedWhileAnotherGoesOn) {
    ServerFixture server(behindProxy(), {.analyticsAddressLimit = 3});
    std::vector<std::string> accounts;
    // A separate account for each upload keeps every account at its first batch, which leaves the
    // address as the only thing that can reach a limit of 3.
    for (int i = 0; i < 5; ++i) accounts.push_back(server.login());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(uploadFrom(server, "198.51.100.7", accounts[i], "1", gameOvers(2)).status, 200);
    Answer refused = uploadFrom(server, "198.51.100.7", accounts[3], "1", gameOvers(2));
    EXPECT_EQ(refused.status, 429) << "a fresh account from the same address";
    EXPECT_EQ(refused.body["message"], "too many analytics batches from this address; try again later");
    EXPECT_EQ(uploadFrom(server, "198.51.100.8", accounts[4], "1", gameOvers(2)).status, 200) << "another address";
    // Three accepted batches from the first address and one from the second, two events each, make
    // 8.
    EXPECT_EQ(server.store().analyticsLines("engine", "gameOver").size(), 8u) << "the refused batch was not kept";
    server.clock += 61;
    EXPECT_EQ(uploadFrom(server, "198.51.100.7", accounts[3], "1", gameOvers(2)).status, 200) << "the window ended";
}

// At the cap new batches are refused, not the oldest dropped: a flood cannot push out what
// players sent before, and the game sends a refused batch again later.
TEST(AnalyticsLimits, atTheCapNewBatchesAreRefusedAndNothingIsLost) {
    ServerFixture server({}, {.analyticsEventCap = 5});
    std::string token = server.login();
    auto upload = [&](const std::string& batch, int events) {
        return server.postSigned(uploadPath, {{"device", device}, {"batch", batch}, {"events", gameOvers(events)}},
                                 token);
    };
    ASSERT_EQ(upload("1", 3).status, 200);
    Answer full = upload("2", 3);
    // 3 held and 3 more would make 6, over the cap of 5. The batch is refused whole, not cut to
    // the 2 that would fit.
    EXPECT_EQ(full.status, 507);
    EXPECT_NE(full.body.value("message", "").find("send the batch again later"), std::string::npos) << full.body;
    EXPECT_EQ(server.store().analyticsLines("engine", "gameOver").size(), 3u) << "the oldest were kept";
    // Three more events would not fit either, so this passes only if the duplicate is recognized
    // before the cap is applied.
    Answer again = upload("1", 3);
    EXPECT_EQ(again.status, 200) << "a batch held already is still acknowledged";
    EXPECT_EQ(again.body["duplicate"], true);
    // 3 + 2 = 5 reaches the cap exactly, which is allowed; the single event of batch 3 is then one
    // too many.
    EXPECT_EQ(upload("2", 2).status, 200) << "what fits is taken, under the refused batch's number";
    EXPECT_EQ(server.store().analyticsLines("engine", "gameOver").size(), 5u);
    EXPECT_EQ(upload("3", 1).status, 507);
}

// Expired events go a bounded piece per upload, oldest first, until none is left.
TEST(AnalyticsLimits, eventsPastTheRetentionAreRemovedInPieces) {
    ServerFixture server({}, {.analyticsLimit = 100, .analyticsEventCap = 2000, .analyticsRetentionDays = 2});
    std::string token = server.login();
    auto upload = [&](int batch, int events) {
        return server
            .postSigned(uploadPath,
                        {{"device", device}, {"batch", std::to_string(batch)}, {"events", gameOvers(events)}}, token)
            .status;
    };
    auto held = [&] { return server.store().analyticsLines("engine", "gameOver").size(); };
    // 1500 events of the same age, more than the 1000 one pass removes, so that clearing them
    // takes two uploads.
    for (int batch = 1; batch <= 3; ++batch) ASSERT_EQ(upload(batch, 500), 200);
    server.clock += 86400;
    ASSERT_EQ(upload(4, 400), 200);
    EXPECT_EQ(held(), 1900u) << "nothing is older than two days yet";
    // 1900 held and 200 more would be 2100, above the cap of 2000, and nothing has expired yet to
    // make room.
    EXPECT_EQ(upload(5, 200), 507) << "and the cap holds";

    server.clock += 86400 + 1; // the first three batches are past two days, the fourth is not
    EXPECT_EQ(upload(6, 10), 200) << "the pass before the batch made room for it";
    EXPECT_EQ(held(), 1900u - 1000u + 10u) << "one pass removes 1000 events";
    EXPECT_EQ(upload(7, 10), 200);
    // The second pass finds only 500 expired events left. What stays is the 400 of batch 4, now a
    // day old, and the two batches of 10.
    EXPECT_EQ(held(), 400u + 20u) << "the next upload removes the rest of the expired";
    // The store's own count of held events must agree with the lines it returns after removals.
    EXPECT_EQ(server.store().analyticsEventsHeld(), 420);
}

// Three runs ended on the Plane of level 0, one on a Missile of level 1, one on a Plane of
// level 1; records that are not game overs with numbers are counted apart.
const std::vector<std::string> knownRuns = {
    gameOverLine("0", "Plane", "40", "1.5"),    gameOverLine("0", "Plane", "10", "0.5"),
    gameOverLine("0", "Plane", "25", "2.25"),   gameOverLine("1", "Missile", "90", "2"),
    gameOverLine("1", "Plane", "120", "1"),     gameOverLine("1", "Missile", "110", "3"),
    gameOverLine("", "Satellite", "7", "0.25"), R"({"time":"t","service":"engine","event":"gameOver"})",
    gameOverLine("2", "Plane", "many", "1"),
};

TEST(RunEndReport, mediansPerLevelAndObstacle) {
    // Of the nine records, seven can be read. The other two are the one without "values" and the
    // one whose score is "many".
    RunEndReport report = buildRunEndReport(knownRuns);
    EXPECT_EQ(report.runs, 7);
    EXPECT_EQ(report.unreadable, 2);
    struct Row {
        int32_t level;
        std::string obstacle;
        int64_t runs;
        double score, press;
    };
    // Rows are ordered by level, and each level starts with a total whose obstacle is empty. Level
    // 0 has scores 10, 25 and 40, so the median is 25. An even count takes the mean of the middle
    // two: the Missiles' 90 and 110 give 100, and their press times 2 and 3 give 2.5. Level 2 has
    // no row, because its only record is unreadable.
    std::vector<Row> expected = {
        {-1, "", 1, 7, 0.25}, {-1, "Satellite", 1, 7, 0.25}, {0, "", 3, 25, 1.5},     {0, "Plane", 3, 25, 1.5},
        {1, "", 3, 110, 2},   {1, "Missile", 2, 100, 2.5},   {1, "Plane", 1, 120, 1},
    };
    // Must stop the test on a mismatch, since the loop indexes the report's rows by the expected
    // count.
    ASSERT_EQ(report.rows.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const RunEndRow& row = report.rows[i];
        EXPECT_EQ(row.level, expected[i].level) << i;
        EXPECT_EQ(row.obstacle, expected[i].obstacle) << i;
        EXPECT_EQ(row.runs, expected[i].runs) << i;
        EXPECT_DOUBLE_EQ(row.medianScore, expected[i].score) << i;
        EXPECT_DOUBLE_EQ(row.medianPressTime, expected[i].press) << i;
    }
    std::string text = runEndReportText(report);
    EXPECT_NE(text.find("7 runs on obstacles"), std::string::npos) << text;
    EXPECT_NE(text.find("(2 records unreadable)"), std::string::npos) << text;
    EXPECT_NE(text.find("level 0 Low sky"), std::string::npos) << "levels carry the game's names\n" << text;
}

TEST(RunEndReport, theChartEscapesWhatDevicesSent) {
    RunEndReport report = buildRunEndReport({gameOverLine("0", "<script>&", "40", "1.5")});
    std::string svg = runEndReportSvg(report);
    EXPECT_EQ(svg.find("<script>"), std::string::npos);
    EXPECT_NE(svg.find("&lt;script&gt;&amp;"), std::string::npos);
    EXPECT_TRUE(svg.starts_with("<svg ")) << svg;
}

// True when `text` is UTF-8 that XML 1.0 takes: whole sequences only, no surrogates, no U+FFFE or
// U+FFFF, no control characters but tab and line ends.
bool isXmlText(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        auto lead = static_cast<unsigned char>(text[i]);
        // The number of bytes that should follow the lead byte: 0xC3 gives 1, for example. Bytes
        // from 0x80 to 0xC1 give -1, as they are either continuation bytes or could only start an
        // overlong form.
        int more = lead < 0x80 ? 0 : lead >= 0xF0 && lead < 0xF5 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC2 ? 1 : -1;
        // Also catches a sequence cut off by the end of the text: 0xC3 at index 25 of 26 bytes
        // needs index 26, which is not there. For a single byte the added 1 keeps the test from
        // failing on the last character.
        if (more < 0 || i + static_cast<size_t>(more) >= text.size() + (more == 0 ? 1 : 0)) return false;
        // Keeps the lead byte's payload bits, with a mask of 0x1F, 0x0F or 0x07 for one, two or
        // three following bytes. The loop then adds six bits a byte: C3 A9 gives 3, then 3 x 64 +
        // 0x29 = 0xE9, the e-acute.
        uint32_t c = more == 0 ? lead : lead & (0x3F >> more);
        for (int k = 1; k <= more; ++k) {
            auto next = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            if ((next & 0xC0) != 0x80) return false;
            c = (c << 6) | (next & 0x3F);
        }
        // Turns away longer encodings of values that fit in fewer bytes, and values past U+10FFFF.
        // The two-byte form needs no check here, since its lead starts at 0xC2.
        if ((more == 2 && c < 0x800) || (more == 3 && (c < 0x10000 || c > 0x10FFFF))) return false;
        if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || (c >= 0xD800 && c <= 0xDFFF) || c == 0xFFFE ||
            c == 0xFFFF)
            return false;
        i += static_cast<size_t>(more) + 1;
    }
    return true;
}

// Devices send any text: a label cut inside a character, a non-character, bytes that are not
// UTF-8 at all must still leave a chart any XML reader takes.
TEST(RunEndReport, theChartIsWellFormedWhateverTextDevicesSent) {
    const std::string obstacles[] = {
        std::string(25, 'a') + "\xC3\xA9\xC3\xA9", // the 26-character cut falls inside an e-acute
        "Plane\\uFFFF",                            // U+FFFF, as JSON writes it
        "Bad\xFF\xFE bytes",                       // not UTF-8
        "\\u0007bell\\u001b",                      // control characters
        std::string(60, 'z') + "\xF0\x9F\x8E\x88", // a long name ending in an emoji
    };
    std::vector<std::string> lines;
    for (const auto& obstacle : obstacles)
        lines.push_back(R"({"time":"t","service":"engine","event":"gameOver","values":{"level":"0","obstacle":")" +
                        obstacle + R"(","score":"40","pressTime":"1","pattern":"2","GameTime":"20"}})");
    RunEndReport report = buildRunEndReport(lines);
    // A lower bound, so the test leaves open whether records with broken bytes are counted or
    // dropped.
    EXPECT_GE(report.runs, 3) << "the readable ones are counted";
    EXPECT_TRUE(isXmlText(runEndReportSvg(report)));
    EXPECT_TRUE(isXmlText(runEndReportText(report)));
}

TEST(ServerProcess, theReportReadsTheStoreAndDrawsItsChart) {
    updraft::test::TempDir folder;
    std::filesystem::path database = folder / "server.sqlite";
    {
        // The block closes the store before the server process opens the same file.
        SqliteStore store({database});
        Account account = store.createAccount("Ann", std::string(32, 't'), wednesdayNoon);
        AnalyticsBatch batch{account.id, device, 1, {}, wednesdayNoon};
        for (const std::string& line : knownRuns) batch.records.push_back({"t", "engine", "gameOver", line});
        // An event of another kind in the same batch: the report must still speak of 7 runs.
        batch.records.push_back({"t", "events", "end_level", eventLine("end_level", "score", "40")});
        store.addAnalyticsBatch(batch);
    }
    std::filesystem::path chart = folder / "runs.svg";
    Finished report = runServer({"--database", database.string(), "--report-svg", chart.string()});
    ASSERT_EQ(report.exitCode, 0) << report.output;
    EXPECT_NE(report.output.find("7 runs on obstacles"), std::string::npos) << report.output;
    EXPECT_NE(report.output.find("Missile"), std::string::npos) << report.output;
    EXPECT_NE(report.output.find("chart written to"), std::string::npos) << report.output;
    auto svg = updraft::readWholeFile(chart);
    // Checked before the pointer-style access below, so a chart that was never written fails here.
    ASSERT_TRUE(svg);
    EXPECT_NE(svg->find("Missile"), std::string::npos);
}

} // namespace
} // namespace updraft::server::test
