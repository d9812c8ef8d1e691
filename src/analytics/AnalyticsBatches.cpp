/*
 * Cuts the growing analytics log into batches and keeps the cursor that says how far the server
 * has got. A load gives the saved cursor or a fresh one, a cut reads whole lines from its offset
 * and fixes the batch's end in it, and an acknowledgement moves the offset to that end. The cursor
 * must be saved between the cut and the send, because a repeat after a restart is rebuilt from the
 * saved offset and end alone.
 */
#include "AnalyticsBatches.h"

#include "platform/io/FileSystem.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <random>
#include <system_error>

namespace updraft {
namespace {

// Not a secret, only unique: the system's random source, never the game's seeded draws.
std::string newDeviceId() {
    std::random_device source;
    static constexpr char digits[] = "0123456789abcdef";
    std::string id;
    for (int i = 0; i < 4; ++i) {
        // Each 32-bit word gives eight digits, lowest four bits first, so four words make the 32
        // that isDeviceId() demands.
        uint32_t word = source();
        for (int k = 0; k < 8; ++k, word >>= 4) id += digits[word & 15];
    }
    return id;
}

bool isDeviceId(const std::string& id) {
    return id.size() == 32 && id.find_first_not_of("0123456789abcdef") == std::string::npos;
}

bool isRecord(std::string_view line) {
    // Parsing without exceptions turns a malformed line into a discarded value, which is not an
    // object and so fails the test.
    nlohmann::json record = nlohmann::json::parse(line, nullptr, false);
    return record.is_object() && record.contains("time") && record["time"].is_string() && record.contains("service") &&
           record["service"].is_string();
}

} // namespace

AnalyticsUploadCursor AnalyticsUploadCursor::load(const std::filesystem::path& file, std::string& note) {
    AnalyticsUploadCursor cursor;
    std::string error;
    std::optional<std::string> text = readWholeFile(file, &error);
    if (text) {
        nlohmann::json saved = nlohmann::json::parse(*text, nullptr, false);
        bool valid = saved.is_object() && saved.contains("device") && saved["device"].is_string() &&
                     isDeviceId(saved["device"].get<std::string>());
        for (const char* key : {"offset", "batch", "batchEnd"})
            valid = valid && saved.contains(key) && saved[key].is_number_unsigned();
        // Batch numbers start at 1, so a saved zero counts as damage like a missing or negative
        // field.
        if (valid && saved["batch"].get<uint64_t>() > 0) {
            cursor.device = saved["device"].get<std::string>();
            cursor.offset = saved["offset"].get<uint64_t>();
            cursor.batch = saved["batch"].get<uint64_t>();
            cursor.batchEnd = saved["batchEnd"].get<uint64_t>();
            return cursor;
        }
        std::string kept;
        std::filesystem::path aside = keepDamagedCopy(file, &kept);
        note = "analytics: the upload cursor " + file.string() + " is damaged (kept as " + aside.string() +
               "); the file goes again from its start";
    }
    // Reached with no readable file or a damaged one. The new id comes with offset 0 and batch 1,
    // so numbering restarts under a different device.
    cursor.device = newDeviceId();
    return cursor;
}

std::string AnalyticsUploadCursor::save(const std::filesystem::path& file) const {
    nlohmann::json saved = {{"device", device}, {"offset", offset}, {"batch", batch}, {"batchEnd", batchEnd}};
    return writeFileAtomically(file, saved.dump());
}

std::optional<AnalyticsBatch> cutAnalyticsBatch(const std::filesystem::path& logFile, AnalyticsUploadCursor& cursor,
                                                const AnalyticsBatchLimits& limits, std::string& note) {
    std::error_code error;
    uint64_t size = std::filesystem::exists(logFile, error) ? std::filesystem::file_size(logFile, error) : 0;
    // This must precede the comparisons below: a failed file_size() returns the largest value,
    // which would pass for a huge file. A log that does not exist counts as size 0.
    if (error) return std::nullopt;
    if (size < cursor.offset || size < cursor.batchEnd) {
        note = "analytics: " + logFile.string() + " is shorter than what was uploaded (replaced?); uploading it anew";
        // Only the positions restart. The device and the batch number stay, so the new file's
        // first batch does not reuse an acknowledged number.
        cursor.offset = 0;
        cursor.batchEnd = 0;
    }
    if (size == cursor.offset) return std::nullopt;

    std::ifstream in(logFile, std::ios::binary);
    if (!in.seekg(static_cast<std::streamoff>(cursor.offset))) return std::nullopt;
    // A batch sent before is its bytes exactly; a new one reads what may fit, and a line too
    // long to send is read through to its end so that it can be skipped.
    const bool again = cursor.sentBefore();
    // With offset 1000 and batchEnd 1600 a repeat may read 600 bytes, even if the log has since
    // grown to 5000.
    const uint64_t available = (again ? cursor.batchEnd : size) - cursor.offset;

    AnalyticsBatch batch;
    batch.number = cursor.batch;
    uint64_t position = cursor.offset;
    std::string line;
    while (position - cursor.offset < available && batch.count < limits.maxEvents) {
        if (!std::getline(in, line)) break;
        if (in.eof()) break; // the last line is still being written: no newline yet
        uint64_t next = position + line.size() + 1;
        // The log can grow while it is read; a line that ends beyond the measured range waits for
        // a later batch.
        if (next - cursor.offset > available) break;
        bool fits = line.size() <= limits.maxLineBytes && isRecord(line);
        // The line that would overflow stays unread for the next batch, as position has not moved
        // yet. With 49000 bytes gathered, a 200-byte line makes 49201, over the default 49152.
        if (fits && batch.events.size() + line.size() + 1 > limits.maxBytes) break;
        position = next;
        // A skipped line still advances position, so the batch's end covers it and it is not read
        // again.
        if (!fits) continue;
        batch.events += line;
        batch.events += '\n';
        ++batch.count;
    }
    batch.end = position;
    if (batch.count == 0) {
        // Nothing but lines that cannot go (or none complete yet): move past those, send nothing.
        if (position > cursor.offset) {
            cursor.offset = position;
            // Nothing was sent under this number, so the number stays and the next cut is a new
            // one.
            cursor.batchEnd = 0;
        }
        return std::nullopt;
    }
    cursor.batchEnd = batch.end;
    return batch;
}

void acknowledgeAnalyticsBatch(AnalyticsUploadCursor& cursor, const AnalyticsBatch& batch) {
    // An answer for another number must not move the offset, or lines could be passed over unsent.
    if (batch.number != cursor.batch) return;
    cursor.offset = batch.end;
    cursor.batchEnd = 0;
    ++cursor.batch;
}

} // namespace updraft
