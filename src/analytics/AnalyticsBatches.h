#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace updraft {

// How far the analytics file has gone to the backend, kept beside it in
// "analytics-upload.json". The file only grows, so a byte offset marks what the server holds.
// A batch is cut at a fixed end before it is sent, and that end is saved first: until the
// server has answered, the same bytes go again under the same number, so the server can tell
// a batch it already holds from a new one.
struct AnalyticsUploadCursor {
    static constexpr const char* fileName = "analytics-upload.json";

    std::string device;    // this installation's random id (32 hexadecimal digits), made once
    uint64_t offset = 0;   // bytes of the analytics file the server holds
    uint64_t batch = 1;    // the number of the batch that starts at `offset`
    uint64_t batchEnd = 0; // above `offset`: that batch was cut there and may have been sent
    bool sentBefore() const { return batchEnd > offset; }

    // The saved cursor; a new one (with a new device id) when there is none. A damaged file is
    // kept aside and `note` says so.
    static AnalyticsUploadCursor load(const std::filesystem::path& file, std::string& note);
    // Replaces the file atomically; the failure's text, or empty.
    std::string save(const std::filesystem::path& file) const;
};

// The lines of one batch, joined by newlines, ready to send.
struct AnalyticsBatch {
    uint64_t number = 0;
    std::string events;
    size_t count = 0;
    uint64_t end = 0; // the byte after its last line
};

struct AnalyticsBatchLimits {
    size_t maxBytes = 48 * 1024; // of `events`
    size_t maxEvents = 500;
    size_t maxLineBytes = 4096; // longer lines are skipped, as are lines that are not JSON objects
};

// Cuts the batch at the cursor from the analytics file: the batch sent before again, or the
// complete lines (ending in a newline) that follow `offset`, within the limits. Sets `batchEnd`
// (the caller saves the cursor before sending) and moves `offset` past lines that are all
// skipped. A file shorter than the cursor was replaced: the cursor starts again at its
// beginning. nullopt when there is nothing to send.
std::optional<AnalyticsBatch> cutAnalyticsBatch(const std::filesystem::path& logFile, AnalyticsUploadCursor& cursor,
                                                const AnalyticsBatchLimits& limits, std::string& note);

// The server holds the batch: the cursor moves past it to the next number.
void acknowledgeAnalyticsBatch(AnalyticsUploadCursor& cursor, const AnalyticsBatch& batch);

} // namespace updraft
