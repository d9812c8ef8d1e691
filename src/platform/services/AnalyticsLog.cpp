/*
 * Turns events into JSON lines by way of a queue shared between the calling threads and one writer
 * thread. append stamps an event and queues it under queueMutex; writeQueued swaps out the whole
 * queue, then writes it with the mutex released. One condition variable signals new work, a stop
 * and a finished batch, so its waiters recheck their own conditions. failing and mayEndMidLine
 * belong to the writer thread and need no lock.
 */
#include "AnalyticsLog.h"

#include "platform/core/Log.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>

namespace updraft {

// The writer is the last member, so its thread starts only once the mutex, queue and flags it uses
// exist.
AnalyticsLog::AnalyticsLog(std::filesystem::path dataFolder, FileSystem& fs, std::function<std::string()> timeText)
    : path(std::move(dataFolder) / fileName), fs(fs), timeText(timeText ? std::move(timeText) : utcNow),
      writer([this] { writeQueued(); }) {}

AnalyticsLog::~AnalyticsLog() {
    {
        std::lock_guard lock(queueMutex);
        // Set under the mutex so the writer cannot miss it between testing its condition and going
        // to sleep.
        stopping = true;
    }
    changed.notify_all();
    writer.join();
}

std::string AnalyticsLog::utcNow() {
    auto now = std::chrono::system_clock::now();
    std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // Taken from the same clock reading as the seconds, so the two parts belong to one instant.
    auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[64];
    // tm_year counts from 1900 and tm_mon from 0, so 126 and 11 print as 2026-12.
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(millis));
    return text;
}

void AnalyticsLog::append(std::string_view service, const nlohmann::ordered_json& fields) {
    try {
        // The time is that of the call, not of the write. timeText runs outside the mutex, so one
        // passed in must bear calls from several threads at once.
        Pending event{timeText(), std::string(service), fields};
        {
            std::lock_guard lock(queueMutex);
            queue.push_back(std::move(event));
        }
        // flush waits on the same variable, so waking just one thread could wake a flush and leave
        // the writer asleep.
        changed.notify_all();
    } catch (const std::exception& e) {
        logLine(std::string("analytics: event lost: ") + e.what());
    }
}

void AnalyticsLog::flush() const {
    std::unique_lock lock(queueMutex);
    // An empty queue is not enough: the writer may have taken a batch that is still on its way to
    // the file.
    changed.wait(lock, [this] { return queue.empty() && !writing; });
}

void AnalyticsLog::writeQueued() {
    std::unique_lock lock(queueMutex);
    for (;;) {
        changed.wait(lock, [this] { return stopping || !queue.empty(); });
        if (queue.empty()) return; // stopping, and everything is written
        std::vector<Pending> batch;
        batch.swap(queue);
        writing = true;
        lock.unlock();
        for (const Pending& event : batch) write(event);
        lock.lock();
        writing = false;
        changed.notify_all();
    }
}

void AnalyticsLog::write(const Pending& event) {
    try {
        nlohmann::ordered_json entry;
        entry["time"] = event.time;
        entry["service"] = event.service;
        // Fields that are not an object are left out. A field named "time" or "service" replaces
        // the value set above.
        if (event.fields.is_object())
            for (const auto& [key, value] : event.fields.items()) entry[key] = value;
        // Invalid UTF-8 in a value becomes U+FFFD rather than an exception.
        std::string line = entry.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + '\n';

        // True at start, so the first write looks at the file's last byte; a missing or empty file
        // needs no newline.
        if (mayEndMidLine) {
            std::ifstream in(path, std::ios::binary | std::ios::ate);
            if (in && in.tellg() > 0) {
                in.seekg(-1, std::ios::end);
                if (in.get() != '\n') line.insert(line.begin(), '\n');
            }
            mayEndMidLine = false;
        }
        std::string error = writeLine(line);
        if (error.empty()) {
            failing = false;
            return;
        }
        // Part of the line may be in the file, so the next write checks the ending again.
        mayEndMidLine = true;
        if (!failing) logLine("analytics: event lost, cannot write " + path.string() + ": " + error);
        failing = true;
    } catch (const std::exception& e) {
        logLine(std::string("analytics: event lost: ") + e.what());
    }
}

std::string AnalyticsLog::writeLine(const std::string& line) {
    FileSystem::Handle handle = -1;
    if (std::string error = fs.openForAppend(path, handle); !error.empty()) return error;
    size_t done = 0;
    std::string error;
    // A write may take only part of the line: of 100 bytes, 60 may go first and 40 on the next
    // pass.
    while (done < line.size() && error.empty()) {
        size_t written = 0;
        error = fs.write(handle, line.data() + done, line.size() - done, written);
        // Without this, a write that takes nothing and reports no error would loop forever.
        if (error.empty() && written == 0) error = "write made no progress (disk full?)";
        done += written;
    }
    // Once every byte went out, a failing close no longer loses the line.
    fs.close(handle);
    return error;
}

} // namespace updraft
