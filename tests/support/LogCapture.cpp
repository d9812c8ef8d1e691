/*
 * Registers a sink with the log that copies each line into a vector, which the queries then
 * search.
 */
#include "LogCapture.h"

#include "platform/core/Log.h"

#include <algorithm>

namespace updraft::test {

LogCapture::LogCapture() {
    // The sink holds `this`, so the destructor must remove it and the object must not be copied.
    sinkId = Log::addSink([this](std::string_view line) { captured.emplace_back(line); });
    Log::setStderrEnabled(false);
}

LogCapture::~LogCapture() {
    Log::removeSink(sinkId);
    Log::setStderrEnabled(true);
}

bool LogCapture::contains(std::string_view fragment) const { return count(fragment) > 0; }

size_t LogCapture::count(std::string_view fragment) const {
    return static_cast<size_t>(std::count_if(captured.begin(), captured.end(), [&](const std::string& line) {
        return line.find(fragment) != std::string::npos;
    }));
}

} // namespace updraft::test
