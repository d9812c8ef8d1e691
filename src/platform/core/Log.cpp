/*
 * Delivers log lines to up to three places: standard error, the kept file and the installed sinks.
 * The level helpers all end in write, which drops silenced debug lines first and then serves the
 * three places in that order under one mutex. The same mutex guards the sink list, the file
 * pointer and the id counter, while the switches are atomics and need no lock. It is not
 * recursive, so a sink must not log, nor add or remove sinks, from inside its own call.
 */
#include "Log.h"

#include "platform/core/LogFile.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <mutex>
#include <vector>

namespace updraft {
namespace {

struct SinkEntry {
    int id;
    Log::Sink sink;
};

// The log is the one piece that worker threads (HTTP, analytics readiness) may call,
// so its sink list and file are guarded.
std::mutex& logMutex() {
    static std::mutex mutex;
    return mutex;
}
std::vector<SinkEntry>& sinks() {
    static std::vector<SinkEntry> list;
    return list;
}
// Never destroyed: objects torn down at exit may still log. Lines are flushed as written.
std::unique_ptr<LogFile>& file() {
    static auto* kept = new std::unique_ptr<LogFile>();
    return *kept;
}
std::atomic<bool> debugEnabled{true};
std::atomic<bool> stderrEnabled{true};
std::atomic<LogLevel> terminalLevel{LogLevel::Debug};
// Changed under the mutex. Ids count up from 1 and are not reused after a removal, so an old id
// cannot remove a newer sink.
int nextSinkId = 1;

const char* levelName(LogLevel level) {
    switch (level) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Diagnostic: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
    }
    return "info";
}

// "2026-12-24 03:50:01.123 warning " in UTC.
std::string filePrefix(LogLevel level) {
    auto now = std::chrono::system_clock::now();
    std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // The remainder keeps the part within the second: 5123 ms since the epoch gives 123.
    auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[64];
    // tm_year counts from 1900 and tm_mon from 0, so 126 and 11 print as 2026-12.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d %s ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(millis), levelName(level));
    return text;
}

} // namespace

void Log::write(LogLevel level, std::string_view text) {
    if (level == LogLevel::Debug && !debugEnabled) return;
    std::lock_guard lock(logMutex());
    // Relies on LogLevel being declared from least to most serious: with the terminal level at
    // Warning, Debug and Diagnostic lines stay off the terminal but still reach the file and the
    // sinks.
    if (stderrEnabled && level >= terminalLevel) {
        std::fwrite(text.data(), 1, text.size(), stderr);
        std::fputc('\n', stderr);
    }
    // The time and level go to the file alone; standard error and the sinks get the bare text.
    if (auto& kept = file()) kept->write(filePrefix(level) + std::string(text));
    for (auto& entry : sinks()) entry.sink(text);
}

void Log::line(std::string_view text) { write(LogLevel::Diagnostic, text); }
void Log::debug(std::string_view text) { write(LogLevel::Debug, text); }
void Log::warning(std::string_view text) { write(LogLevel::Warning, text); }
void Log::error(std::string_view text) { write(LogLevel::Error, text); }

void Log::setDebugEnabled(bool enabled) { debugEnabled = enabled; }
bool Log::isDebugEnabled() { return debugEnabled; }
void Log::setTerminalLevel(LogLevel level) { terminalLevel = level; }
void Log::setStderrEnabled(bool enabled) { stderrEnabled = enabled; }

std::string Log::keepInFile(const std::filesystem::path& path, uintmax_t maxBytes) {
    std::string error;
    // Opened before the lock is taken, so other threads can log meanwhile; on failure the file
    // kept so far stays in use.
    std::unique_ptr<LogFile> opened = LogFile::open(path, maxBytes, error);
    if (!opened) return error;
    std::lock_guard lock(logMutex());
    // Replacing the pointer destroys the former LogFile, which closes it.
    file() = std::move(opened);
    return {};
}

void Log::stopKeepingFile() {
    std::lock_guard lock(logMutex());
    file().reset();
}

int Log::addSink(Sink sink) {
    std::lock_guard lock(logMutex());
    int id = nextSinkId++;
    sinks().push_back({id, std::move(sink)});
    return id;
}

void Log::removeSink(int id) {
    std::lock_guard lock(logMutex());
    std::erase_if(sinks(), [id](const SinkEntry& e) { return e.id == id; });
}

} // namespace updraft
