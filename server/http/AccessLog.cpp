/*
 * Callers push lines under a mutex and one background thread swaps the whole queue out and writes
 * it unlocked, so a slow output fills the queue up to its cap instead of blocking callers.
 */
#include "AccessLog.h"

namespace updraft::server {

AccessLog::AccessLog(FILE* o, size_t m) : out(o), maxQueued(m), writer([this] { drain(); }) {}

AccessLog::~AccessLog() {
    {
        std::lock_guard guard(lock);
        stopping = true;
    }
    wake.notify_one();
    writer.join();
}

void AccessLog::write(std::string line) {
    {
        std::lock_guard guard(lock);
        if (queue.size() >= maxQueued) {
            ++droppedLines;
            return;
        }
        queue.push_back(std::move(line));
    }
    wake.notify_one();
}

uint64_t AccessLog::dropped() const {
    std::lock_guard guard(lock);
    return droppedLines;
}

void AccessLog::drain() {
    std::unique_lock guard(lock);
    while (true) {
        wake.wait(guard, [&] { return stopping || !queue.empty(); });
        std::deque<std::string> batch;
        batch.swap(queue);
        bool last = stopping;
        guard.unlock();
        for (const auto& line : batch) {
            std::fputs(line.c_str(), out);
            std::fputc('\n', out);
        }
        std::fflush(out);
        guard.lock();
        // `last` was read before unlocking, so lines queued during the write are still taken by
        // another pass before the thread ends.
        if (last && queue.empty()) return;
    }
}

} // namespace updraft::server
