#pragma once

#include "platform/io/FileSystem.h"

#include <nlohmann/json.hpp>

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace updraft {

// The desktop's analytics record: one JSON object a line, appended to "analytics.jsonl" in
// the data folder, each with "time" (UTC, ISO 8601 with milliseconds) and "service" first.
// Safe to call from any thread. An append only queues its event: a writer thread of the log's
// own writes the lines in order, so no frame waits for the disk; the log writes out what is
// queued before it goes. A failing disk loses the event: nothing is thrown, one log line says
// so (once, until a write succeeds again), and the next line starts on a fresh line.
class AnalyticsLog {
public:
    static constexpr const char* fileName = "analytics.jsonl";

    explicit AnalyticsLog(std::filesystem::path dataFolder, FileSystem& fs = FileSystem::real(),
                          std::function<std::string()> timeText = {});
    ~AnalyticsLog();
    AnalyticsLog(const AnalyticsLog&) = delete;
    AnalyticsLog& operator=(const AnalyticsLog&) = delete;

    // `fields` goes after "time" and "service", in its own order.
    void append(std::string_view service, const nlohmann::ordered_json& fields);
    const std::filesystem::path& file() const { return path; }
    // Returns once every event appended before the call is in the file (or reported lost).
    void flush() const;

    // The current UTC time as "2026-12-24T03:50:00.123Z".
    static std::string utcNow();

private:
    struct Pending {
        std::string time;
        std::string service;
        nlohmann::ordered_json fields;
    };

    void writeQueued();
    void write(const Pending& event);
    std::string writeLine(const std::string& line);

    std::filesystem::path path;
    FileSystem& fs;
    std::function<std::string()> timeText;

    mutable std::mutex queueMutex;
    mutable std::condition_variable changed;
    std::vector<Pending> queue;
    bool writing = false; // the writer holds events taken from the queue
    bool stopping = false;

    // The writer's own state.
    bool failing = false;
    // The file may end inside a line (a write cut short, here or in an earlier run).
    bool mayEndMidLine = true;

    std::thread writer;
};

} // namespace updraft
