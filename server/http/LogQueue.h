#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

namespace updraft::server {

// Lines for a log (the access log on standard output, diagnostics on standard error) written by
// a thread of its own, so that a slow or stalled reader of the log never holds up a request or
// the shutdown: when the queue is full, lines are dropped and counted instead, each line is
// written whole, and a writer still stuck in a write when the log is destroyed is left behind
// after `shutdownWait` (the process is ending) rather than waited for.
class LogQueue {
public:
    explicit LogQueue(int fd, size_t maxQueued = 10000,
                      std::chrono::milliseconds shutdownWait = std::chrono::milliseconds(1000));
    ~LogQueue();
    LogQueue(const LogQueue&) = delete;
    LogQueue& operator=(const LogQueue&) = delete;

    // Queues one line (without its newline); safe on any thread, never blocks on the output.
    void write(std::string line);
    uint64_t dropped() const;

private:
    struct Shared;
    static void drain(const std::shared_ptr<Shared>& shared);
    std::shared_ptr<Shared> shared; // the writer thread holds it too, in case it outlives the log
    std::chrono::milliseconds shutdownWait;
    std::thread writer;
};

} // namespace updraft::server
