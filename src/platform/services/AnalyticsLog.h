#pragma once

#include "platform/io/FileSystem.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <mutex>
#include <string>

namespace updraft {

// The desktop's analytics record: one JSON object a line, appended to "analytics.jsonl" in
// the data folder, each with "time" (UTC, ISO 8601 with milliseconds) and "service" first.
// Safe to call from any thread. A failing disk loses the event: nothing is thrown, one log
// line says so (once, until a write succeeds again), and the next line starts on a fresh line.
class AnalyticsLog {
public:
    explicit AnalyticsLog(std::filesystem::path dataFolder, FileSystem& fs = FileSystem::real(),
                          std::function<std::string()> timeText = {});

    // `fields` goes after "time" and "service", in its own order.
    void append(std::string_view service, const nlohmann::ordered_json& fields);
    const std::filesystem::path& file() const { return path; }

    // The current UTC time as "2026-12-24T03:50:00.123Z".
    static std::string utcNow();

private:
    std::string writeLine(const std::string& line);

    std::filesystem::path path;
    FileSystem& fs;
    std::function<std::string()> timeText;
    std::mutex mutex;
    bool failing = false;
    // The file may end inside a line (a write cut short, here or in an earlier run).
    bool mayEndMidLine = true;
};

} // namespace updraft
