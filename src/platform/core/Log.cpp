#include "Log.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <vector>

namespace updraft {
namespace {

struct SinkEntry {
    int id;
    Log::Sink sink;
};

// The log is the one piece that worker threads (HTTP, analytics readiness) may call,
// so its sink list is guarded.
std::mutex& sinkMutex() {
    static std::mutex mutex;
    return mutex;
}
std::vector<SinkEntry>& sinks() {
    static std::vector<SinkEntry> list;
    return list;
}
std::atomic<bool> debugEnabled{true};
std::atomic<bool> stderrEnabled{true};
int nextSinkId = 1;

void emit(std::string_view text) {
    std::lock_guard lock(sinkMutex());
    if (stderrEnabled) {
        std::fwrite(text.data(), 1, text.size(), stderr);
        std::fputc('\n', stderr);
    }
    for (auto& entry : sinks()) entry.sink(text);
}

} // namespace

void Log::line(std::string_view text) { emit(text); }

void Log::debug(std::string_view text) {
    if (debugEnabled) emit(text);
}

void Log::setDebugEnabled(bool enabled) { debugEnabled = enabled; }
bool Log::isDebugEnabled() { return debugEnabled; }
void Log::setStderrEnabled(bool enabled) { stderrEnabled = enabled; }

int Log::addSink(Sink sink) {
    std::lock_guard lock(sinkMutex());
    int id = nextSinkId++;
    sinks().push_back({id, std::move(sink)});
    return id;
}

void Log::removeSink(int id) {
    std::lock_guard lock(sinkMutex());
    std::erase_if(sinks(), [id](const SinkEntry& e) { return e.id == id; });
}

} // namespace updraft
