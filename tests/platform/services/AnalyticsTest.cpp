/*
 * Checks what the desktop analytics services leave in their shared log file and how the fake
 * service answers. Three services write through one AnalyticsLog, and the tests read its file back
 * as one JSON object per line. The same path is then run on a disk that fails at a chosen
 * operation, followed by a second log over the same folder that stands for a restart. The last
 * tests deal with the dependency check, whose answer may arrive on another thread.
 */
#include "platform/io/FileSystem.h"
#include "platform/services/AnalyticsLog.h"
#include "platform/services/DesktopAttribution.h"
#include "platform/services/DesktopEngineAnalytics.h"
#include "platform/services/DesktopEventAnalytics.h"
#include "platform/services/FakeEventAnalytics.h"
#include "support/FailingFileSystem.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <regex>
#include <sstream>
#include <thread>

using namespace updraft;
using updraft::test::FailingFileSystem;
using updraft::test::LogCapture;
using updraft::test::TempDir;

namespace {

// Every line of the analytics file; a line that is not a JSON object fails the test.
std::vector<nlohmann::ordered_json> readLines(const AnalyticsLog& log) {
    // Events may still be waiting to be written, so the file is complete only after a flush.
    log.flush();
    std::vector<nlohmann::ordered_json> lines;
    // A file that cannot be read counts as empty, so the caller sees no lines and not an error.
    std::istringstream in(readWholeFile(log.file()).value_or(""));
    for (std::string line; std::getline(in, line);) {
        // With exceptions switched off, bad text yields a discarded value, which is not an object.
        // It is still added to the result, so the number of lines stays true to the file.
        auto parsed = nlohmann::ordered_json::parse(line, nullptr, false);
        EXPECT_TRUE(parsed.is_object()) << "not one JSON object: " << line;
        lines.push_back(parsed);
    }
    return lines;
}

TEST(DesktopAnalytics, eachEventIsOneLineWithTheTimeAndItsService) {
    TempDir dir;
    // A fixed clock makes the time predictable, so a whole line can be compared as text below.
    AnalyticsLog log(dir.path(), FileSystem::real(), [] { return std::string("2026-12-24T03:50:00.123Z"); });
    DesktopEventAnalytics events(log);
    DesktopAttribution attribution(log);
    DesktopEngineAnalytics engine(log);

    events.logEvent("tutorial_start");
    events.logEvent("ad_on_screen", "ad_type", "Rewarded Video");
    // Leaves no line behind. The five lines expected are two events, the start itself, the launch
    // token and the engine event.
    attribution.trackEvent("ignored-before-start");
    EXPECT_FALSE(attribution.isEnabled());
    attribution.start(
        {"app-token", AttributionConfig::Environment::Sandbox, true, AttributionConfig::LogLevel::Suppressed});
    EXPECT_TRUE(attribution.isEnabled());
    attribution.trackEvent("launch-token");
    engine.customEvent(
        "gameOver",
        {{"pressTime", "1.25"}, {"pattern", "3"}, {"obstacle", ""}, {"score", "153"}, {"GameTime", "12.5"}});

    auto lines = readLines(log);
    // The lines are picked by index from here on, so a wrong number has to end the test.
    ASSERT_EQ(lines.size(), 5u);
    for (const auto& line : lines) {
        // Holds only because the lines are parsed as ordered_json, which keeps the keys as they
        // stand in the file; plain nlohmann::json would sort them by name.
        EXPECT_EQ(line.begin().key(), "time");
        EXPECT_EQ(line["time"], "2026-12-24T03:50:00.123Z");
    }
    EXPECT_EQ(lines[0].dump(), R"({"time":"2026-12-24T03:50:00.123Z","service":"events","event":"tutorial_start"})");
    EXPECT_EQ(lines[1]["parameter"], "ad_type");
    EXPECT_EQ(lines[1]["value"], "Rewarded Video");
    EXPECT_EQ(lines[2]["service"], "attribution");
    EXPECT_EQ(lines[2]["appToken"], "app-token");
    EXPECT_EQ(lines[3]["token"], "launch-token");
    EXPECT_EQ(lines[4]["service"], "engine");
    EXPECT_EQ(lines[4]["values"].dump(),
              R"({"pressTime":"1.25","pattern":"3","obstacle":"","score":"153","GameTime":"12.5"})")
        << "values stay in the order given";
}

TEST(DesktopAnalytics, timeIsUtcWithMilliseconds) {
    EXPECT_TRUE(std::regex_match(AnalyticsLog::utcNow(), std::regex(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z)")));
}

// Failing at each operation of the first two appends (open, the writes of 7 bytes, close) and
// in each way: an event cut short is lost, nothing is thrown, one log line says so, and the events
// written after it (by the same log once the disk works, or after a restart) are whole lines.
TEST(DesktopAnalytics, failingDiskLosesEventsButNeverTheGame) {
    for (auto failure : {FailingFileSystem::Failure::IoError, FailingFileSystem::Failure::DiskFull,
                         FailingFileSystem::Failure::ShortWrite}) {
        // Numbers beyond the last operation that really happens leave the disk working, so the
        // same checks also have to hold when nothing fails.
        for (int failAt = 1; failAt <= 30; ++failAt) {
            SCOPED_TRACE("failure " + std::to_string(static_cast<int>(failure)) + " at operation " +
                         std::to_string(failAt));
            TempDir dir;
            FailingFileSystem disk(failAt, failure);
            AnalyticsLog log(dir.path(), disk);
            DesktopEventAnalytics events(log);
            LogCapture captured;
            EXPECT_NO_THROW(events.logEvent("app_launch", "app_version", "1.0"));
            EXPECT_NO_THROW(events.logEvent("ad_requested", "ad_placement", "video-interstitial"));
            EXPECT_NO_THROW(events.logEvent("end_level", "score", "153"));
            log.flush();
            // Counted after the flush, when all three events have been either written or given up.
            size_t lost = captured.count("analytics: event lost");
            EXPECT_LE(lost, 1u) << "one line while the disk keeps failing";

            // Uses the default file system, not the failing one, on the same folder. Its event
            // therefore has to end up in the file that the first log was writing.
            AnalyticsLog restarted(dir.path());
            DesktopEventAnalytics afterRestart(restarted);
            afterRestart.logEvent("tutorial_start");
            restarted.flush();

            std::vector<std::string> names;
            std::istringstream in(readWholeFile(log.file()).value_or(""));
            for (std::string line; std::getline(in, line);) {
                // A piece of a line is passed over here and does not fail the test, because a
                // write that broke off may leave one. Were the next event joined to that piece, it
                // would be unreadable too and missing from the names.
                auto parsed = nlohmann::json::parse(line, nullptr, false);
                if (parsed.is_object()) names.push_back(parsed["event"]);
            }
            ASSERT_FALSE(names.empty());
            // Even if the file ended in the middle of a line, the event after the restart has to
            // stand on a line of its own.
            EXPECT_EQ(names.back(), "tutorial_start");
            // A short write leaves the disk full; the other failures pass, and the log writes on.
            if (failure != FailingFileSystem::Failure::ShortWrite) {
                // Three events before the restart and one after it make four. With one reported
                // lost, three names have to remain; with none lost, all four.
                EXPECT_EQ(names.size() + lost, 4u) << "only the event reported lost is missing";
                // The third event comes right before the one from the restart, so the first log
                // went on by itself after the failure.
                EXPECT_EQ(names[names.size() - 2], "end_level");
            }
        }
    }
}

TEST(DesktopAnalytics, dependencyCheckAnswersFromAnotherThread) {
    TempDir dir;
    AnalyticsLog log(dir.path());
    std::atomic<bool> answered = false;
    // This and the status are plain variables written by the worker. They are declared outside the
    // block so that they outlive the service, and read only after its destructor has joined the
    // thread.
    std::thread::id answeredOn;
    DependencyStatus status;
    {
        DesktopEventAnalytics events(log);
        events.checkDependencies([&](const DependencyStatus& s) {
            answeredOn = std::this_thread::get_id();
            status = s;
            // Logging from inside the answer shows that the service can be used from its own
            // worker while the check is still being delivered.
            events.logEvent("app_launch", "app_version", "1.0");
            answered = true;
        });
    } // the service joins its worker when it goes
    ASSERT_TRUE(answered);
    EXPECT_NE(answeredOn, std::this_thread::get_id());
    EXPECT_TRUE(status.available);
    EXPECT_EQ(readLines(log).size(), 1u);
}

TEST(FakeAnalytics, recordsEventsAndAnswersTheCheckAsTold) {
    FakeEventAnalytics fake;
    fake.dependencyReply = FakeReply::Wait;
    std::vector<DependencyStatus> answers;
    std::thread::id answeredOn;
    fake.checkDependencies([&](const DependencyStatus& s) {
        answers.push_back(s);
        answeredOn = std::this_thread::get_id();
        // Calls back into the fake while it is delivering its answer, so the fake has to allow
        // that.
        fake.logEvent("app_launch", "app_version", "1.0");
    });
    EXPECT_TRUE(answers.empty());
    EXPECT_TRUE(fake.hasPendingCheck());
    // The answers are read straight after this call without any lock, so it may return only when
    // the callback has finished on the worker.
    EXPECT_TRUE(fake.answerDependencyCheck({false, "missing"}));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_FALSE(answers[0].available);
    EXPECT_NE(answeredOn, std::this_thread::get_id()) << "answers from a worker thread by default";

    fake.dependencyReply = FakeReply::Fail;
    // The answer now comes before checkDependencies returns, which is why it can be counted on the
    // next line without answering by hand.
    fake.answerOnWorkerThread = false;
    fake.checkDependencies([&](const DependencyStatus& s) { answers.push_back(s); });
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1].text, fake.failureStatus);
    fake.logEvent("tutorial_start");
    // An event logged without a parameter is recorded with an empty name and value. The first
    // entry is the one logged from inside the callback.
    EXPECT_EQ(fake.events(), (std::vector<FakeEventAnalytics::Event>{{"app_launch", "app_version", "1.0"},
                                                                     {"tutorial_start", "", ""}}));
    EXPECT_EQ(fake.dependencyChecks(), 2);
}

} // namespace
