#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace updraft {

// How much a log line matters. Diagnostics (logLine) and debug lines (answer bodies,
// step-by-step traces) are for whoever reads the log file; warnings say that something the
// player may notice is missing, errors that something failed.
enum class LogLevel { Debug, Diagnostic, Warning, Error };

// The platform log: free-text lines. Every line goes to every installed sink and to the log
// file when one is kept; standard error shows the lines at or above the terminal level
// (every line unless the game sets it). Debug lines can be silenced by the "debug_log" setting.
class Log {
public:
    using Sink = std::function<void(std::string_view line)>;

    static void line(std::string_view text);
    static void debug(std::string_view text);
    static void warning(std::string_view text);
    static void error(std::string_view text);
    static void write(LogLevel level, std::string_view text);

    static void setDebugEnabled(bool enabled);
    static bool isDebugEnabled();
    // The least level shown on standard error.
    static void setTerminalLevel(LogLevel level);
    // Standard error can be turned off for tests and tools whose output is read by machines.
    static void setStderrEnabled(bool enabled);

    // Keeps every line, with its time and level, in `file` from now on (rotated past
    // `maxBytes`, see LogFile). Returns "" or why the file cannot be opened.
    static std::string keepInFile(const std::filesystem::path& file, uintmax_t maxBytes);
    static void stopKeepingFile();

    // Installs a sink and returns its id; sinks run on the thread that logs.
    static int addSink(Sink sink);
    static void removeSink(int id);
};

inline void logLine(std::string_view text) { Log::line(text); }
inline void logDebug(std::string_view text) { Log::debug(text); }
inline void logWarning(std::string_view text) { Log::warning(text); }
inline void logError(std::string_view text) { Log::error(text); }

} // namespace updraft
