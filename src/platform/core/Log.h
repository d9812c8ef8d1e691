#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace updraft {

// The platform log: free-text diagnostic lines with no levels and no format.
// Lines go to standard error and to every installed sink. Debug lines (answer bodies,
// step-by-step traces) go through logDebug and can be silenced by the "debug_log" setting.
class Log {
public:
    using Sink = std::function<void(std::string_view line)>;

    static void line(std::string_view text);
    static void debug(std::string_view text);

    static void setDebugEnabled(bool enabled);
    static bool isDebugEnabled();
    // Standard error can be turned off for tests and tools whose output is read by machines.
    static void setStderrEnabled(bool enabled);

    // Installs a sink and returns its id; sinks run on the thread that logs.
    static int addSink(Sink sink);
    static void removeSink(int id);
};

inline void logLine(std::string_view text) { Log::line(text); }
inline void logDebug(std::string_view text) { Log::debug(text); }

} // namespace updraft
