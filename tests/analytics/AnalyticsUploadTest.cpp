/*
 * Follows analytics records from the game's JSON lines file to the server's store, and tests the
 * cutting of batches separately. In the Upload tests a line is appended to the file, the uploader
 * cuts a batch and posts it with the player's token, and the scores are read back from the store.
 * The cursor ties this together: it holds the offset reached, the end of a batch that is still out
 * and the batch number, so a repeat carries the same bytes under the same number. The Cutting
 * tests call the cut and acknowledge functions directly on one cursor.
 */
#include "analytics/AnalyticsBatches.h"
#include "analytics/AnalyticsUploader.h"
#include "backend/ClientHarness.h"
#include "backend/ServerComponent.h"
#include "platform/core/Settings.h"
#include "platform/io/FileSystem.h"
#include "platform/io/Preferences.h"
#include "server/ServerFixture.h"
#include "support/EngineHarness.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

using namespace updraft;
using updraft::test::EngineHarness;
using updraft::test::pumpUntil;

namespace {

// Just the score varies, so it identifies a record when the store is read back. It is written as a
// string, like the other values, and dump() gives a single line without a newline, which append()
// adds.
std::string gameOverLine(int score) {
    return nlohmann::json{{"time", "2026-12-24T07:00:00.000Z"},
                          {"service", "engine"},
                          {"event", "gameOver"},
                          {"values", {{"pressTime", "1"}, {"obstacle", "Plane"}, {"score", std::to_string(score)}}}}
        .dump();
}

// With lastComplete false the last line gets no newline, like a record still being written: {a, b}
// becomes "a\nb". Binary mode keeps each newline one byte on every platform, so file sizes can be
// compared with cursor offsets.
void append(const std::filesystem::path& file, const std::vector<std::string>& lines, bool lastComplete = true) {
    std::ofstream out(file, std::ios::app | std::ios::binary);
    for (size_t i = 0; i < lines.size(); ++i) out << lines[i] << (i + 1 < lines.size() || lastComplete ? "\n" : "");
}

// The analytics file of a fresh data folder and the game's backend client, against a real
// server whose clock is this machine's (the game signs with its own clock).
struct Upload : ::testing::Test {
    EngineHarness h;
    server::test::ServerFixture backend;
    std::string token;

    Upload() {
        backend.clock = std::time(nullptr);
        // The address, the signing key and the token are all in place before the backend client is
        // first asked for on the last line.
        Settings::instance().set("backend_url", backend.url());
        Settings::instance().set("enc_str", server::test::testSigningKey);
        token = backend.login();
        Preferences::device().setString("playerToken", token);
        ServerComponent::Instance();
    }
    std::filesystem::path file() const { return h.dataDir().path() / "analytics.jsonl"; }
    std::filesystem::path cursorFile() const { return h.dataDir().path() / AnalyticsUploadCursor::fileName; }
    // The scores of the stored game-over records, in the order they were stored.
    std::vector<int> storedScores() {
        std::vector<int> scores;
        for (const std::string& line : backend.store().analyticsLines("engine", "gameOver"))
            scores.push_back(std::stoi(nlohmann::json::parse(line)["values"]["score"].get<std::string>()));
        return scores;
    }
    // Steps until the uploader is done with the batch it started.
    bool settled(AnalyticsUploader& uploader) {
        // An uploader that has not started a batch is not busy either, so this can be true at
        // once. Callers step past the minute first and then check the counts.
        return pumpUntil(h, [&] { return !uploader.busy(); });
    }
};

TEST_F(Upload, aServerThatIsAwayGetsEveryEventOnceWhenItIsBack) {
    append(file(), {gameOverLine(1), gameOverLine(2), gameOverLine(3)});
    backend.stopServing();
    AnalyticsUploader& uploader = AnalyticsUploader::create();
    // sent() counts attempts, answered or not. Checking it together with busy() matters, because
    // busy() alone is also false before the first attempt.
    ASSERT_TRUE(pumpUntil(h, [&] { return uploader.sent() == 1 && !uploader.busy(); }));
    EXPECT_EQ(uploader.acknowledged(), 0);

    // Played on while the server was away; it comes back within the minute.
    append(file(), {gameOverLine(4), gameOverLine(5)});
    backend.startServing();
    h.stepSeconds(30);
    EXPECT_EQ(uploader.sent(), 1) << "at most one batch a minute";

    // 30 and 31 seconds make 61, just past the minute between batches.
    h.stepSeconds(31);
    ASSERT_TRUE(settled(uploader));
    EXPECT_EQ(uploader.acknowledged(), 1);
    // Records 4 and 5 are in the file by now but wait: the end of batch 1 was fixed when it was
    // first cut.
    EXPECT_EQ(storedScores(), (std::vector<int>{1, 2, 3})) << "the batch cut before is sent as it was";

    h.stepSeconds(61);
    ASSERT_TRUE(settled(uploader));
    EXPECT_EQ(uploader.acknowledged(), 2);
    EXPECT_EQ(storedScores(), (std::vector<int>{1, 2, 3, 4, 5}));

    h.stepSeconds(61);
    ASSERT_TRUE(settled(uploader));
    EXPECT_EQ(uploader.sent(), 3) << "two answered and one unanswered; nothing new, nothing sent";
    std::string note;
    AnalyticsUploadCursor cursor = AnalyticsUploadCursor::load(cursorFile(), note);
    EXPECT_EQ(cursor.offset, std::filesystem::file_size(file()));
    // Batches 1 and 2 are acknowledged, so 3 is the number the next one will get. The repeat of
    // batch 1 used up no number of its own.
    EXPECT_EQ(cursor.batch, 3u);
    EXPECT_FALSE(cursor.sentBefore());
}

TEST_F(Upload, aBatchWhoseAnswerWasLostIsNotStoredTwice) {
    append(file(), {gameOverLine(1), gameOverLine(2)});
    // The game sent batch 1 and ended before the answer came: the server holds it, the cursor
    // says it is still out.
    AnalyticsUploadCursor cursor;
    cursor.device = "00112233445566778899aabbccddeeff";
    // A batch end at the file's size marks both records as out. The offset and the batch number
    // keep their starting values, which makes this batch 1 from the top of the file.
    cursor.batchEnd = std::filesystem::file_size(file());
    ASSERT_EQ(cursor.save(cursorFile()), "");
    // Posts what the uploader will send again: the same device, number and bytes. The file has to
    // be read before record 3 is appended, or the server would already hold that one.
    auto answer =
        backend.postSigned("/api/v1/user/analytics",
                           {{"device", cursor.device}, {"batch", "1"}, {"events", *readWholeFile(file())}}, token);
    ASSERT_EQ(answer.status, 200) << answer.body.dump();
    append(file(), {gameOverLine(3)});

    AnalyticsUploader& uploader = AnalyticsUploader::create();
    // The first acknowledgement is for the repeated batch 1, which adds nothing to the store.
    // Record 3 lies past the batch end, so it goes out as batch 2 after the minute.
    ASSERT_TRUE(pumpUntil(h, [&] { return uploader.acknowledged() == 1 && !uploader.busy(); }));
    h.stepSeconds(61);
    ASSERT_TRUE(pumpUntil(h, [&] { return uploader.acknowledged() == 2 && !uploader.busy(); }));
    EXPECT_EQ(storedScores(), (std::vector<int>{1, 2, 3}));
}

TEST_F(Upload, nothingGoesWhenSwitchedOffOrWithoutAToken) {
    struct Case {
        const char* what;
        const char* analytics;
        bool token;
    };
    // Each case breaks one condition and keeps the other: a token with analytics off, then
    // analytics on with an empty token.
    for (const Case& c : {Case{"switched off", "0", true}, Case{"no token", "1", false}}) {
        append(file(), {gameOverLine(1)});
        Settings::instance().set("analytics", c.analytics);
        Preferences::device().setString("playerToken", c.token ? token : "");
        AnalyticsUploader& uploader = AnalyticsUploader::create();
        h.stepSeconds(61);
        EXPECT_EQ(uploader.sent(), 0) << c.what;
        // Without a cursor file it is clear that no batch was even cut, not just that none was
        // posted.
        EXPECT_FALSE(std::filesystem::exists(cursorFile())) << c.what;
    }
    EXPECT_TRUE(storedScores().empty());
}

// Cutting batches from the file itself.
struct Cutting : ::testing::Test {
    // Must stay above file, which is built from its path; members are initialised in the order
    // they are declared.
    test::TempDir folder;
    std::filesystem::path file = folder.path() / "analytics.jsonl";
    AnalyticsUploadCursor cursor;
    std::string note;

    // The cursor and the note persist between calls, so a second cut continues from the state the
    // first one left.
    std::optional<AnalyticsBatch> cut(AnalyticsBatchLimits limits = {}) {
        return cutAnalyticsBatch(file, cursor, limits, note);
    }
};

TEST_F(Cutting, takesCompleteRecordsOnlyAndSkipsWhatCannotGo) {
    EXPECT_FALSE(cut()) << "no file yet";
    append(file,
           {gameOverLine(1), "{\"time\": \"t\", \"serv", gameOverLine(2),
            "{\"time\":\"t\",\"service\":\"x\",\"v\":\"" + std::string(5000, 'x') + "\"}", gameOverLine(3),
            gameOverLine(4)},
           false);
    auto batch = cut();
    ASSERT_TRUE(batch);
    EXPECT_EQ(batch->count, 3u) << "a torn line and an oversize one are skipped; the unfinished last line waits";
    EXPECT_EQ(batch->events, gameOverLine(1) + "\n" + gameOverLine(2) + "\n" + gameOverLine(3) + "\n");
    // The cut itself writes its end into the cursor; that is what makes the next cut repeat it.
    EXPECT_EQ(cursor.batchEnd, batch->end);

    // Cut again before an answer: the same bytes, however the file has grown.
    append(file, {"", gameOverLine(5)});
    // The empty string appended above writes a lone newline, which completes record 4; record 5
    // follows it. Both are now whole, but neither joins the batch that is out.
    auto again = cut();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->events, batch->events);
    EXPECT_EQ(again->number, 1u);

    // Acknowledging closes the batch, so the next cut starts behind it with number 2 and picks up
    // records 4 and 5.
    acknowledgeAnalyticsBatch(cursor, *again);
    auto next = cut();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->number, 2u);
    EXPECT_EQ(next->events, gameOverLine(4) + "\n" + gameOverLine(5) + "\n");
}

TEST_F(Cutting, keepsToTheLimitsAndStartsAgainOnAReplacedFile) {
    append(file, {gameOverLine(1), gameOverLine(2), gameOverLine(3)});
    AnalyticsBatchLimits two;
    two.maxEvents = 2;
    auto first = cut(two);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->count, 2u);
    acknowledgeAnalyticsBatch(cursor, *first);
    AnalyticsBatchLimits small;
    small.maxBytes = gameOverLine(3).size(); // one line and its newline do not fit
    EXPECT_FALSE(cut(small)) << "a record is never split";

    std::filesystem::remove(file);
    append(file, {gameOverLine(9)});
    // The cursor stands behind two records and the new file holds one of the same length, so the
    // offset lies past its end. The cut then starts from the top and says so in the note.
    auto fresh = cut();
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->events, gameOverLine(9) + "\n");
    EXPECT_EQ(fresh->number, 2u) << "numbers keep growing, so the server never mistakes it for an old batch";
    EXPECT_FALSE(note.empty());
}

} // namespace
