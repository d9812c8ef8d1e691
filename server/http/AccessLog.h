#pragma once

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

namespace updraft::server {

// One line per request, written by a thread of its own so that a slow reader of the log never
// slows serving: when the queue is full, lines are dropped (and counted) instead.
class AccessLog {
public:
    explicit AccessLog(FILE* out, size_t maxQueued = 10000);
    ~AccessLog();
    AccessLog(const AccessLog&) = delete;
    AccessLog& operator=(const AccessLog&) = delete;

    void write(std::string line);
    uint64_t dropped() const;

private:
    void drain();

    FILE* out;
    size_t maxQueued;
    mutable std::mutex lock;
    std::condition_variable wake;
    std::deque<std::string> queue;
    uint64_t droppedLines = 0;
    bool stopping = false;
    std::thread writer;
};

} // namespace updraft::server
