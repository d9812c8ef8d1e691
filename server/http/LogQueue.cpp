/*
 * Callers append lines to a bounded queue under a mutex, and one writer thread takes the whole
 * queue at once and writes it out with the mutex released, so a slow descriptor does not block the
 * callers. The destructor raises a stop flag, and the writer answers with a done flag once its
 * last batch is out. Both sides hold the state by shared_ptr, which keeps it alive for a detached
 * writer.
 */
#include "LogQueue.h"

#include <cerrno>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <unistd.h>

namespace updraft::server {

struct LogQueue::Shared {
    int fd;
    size_t maxQueued;
    std::mutex lock;
    std::condition_variable wake;
    std::condition_variable finished;
    std::deque<std::string> queue;
    uint64_t dropped = 0;
    bool stopping = false;
    bool done = false;
};

namespace {

void writeAll(int fd, const std::string& bytes) {
    size_t written = 0;
    while (written < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return; // a closed or broken output: the lines are lost, serving goes on
        written += static_cast<size_t>(n);
    }
}

} // namespace

LogQueue::LogQueue(int fd, size_t maxQueued, std::chrono::milliseconds wait)
    : shared(std::make_shared<Shared>()), shutdownWait(wait) {
    shared->fd = fd;
    shared->maxQueued = maxQueued;
    writer = std::thread([state = shared] { drain(state); });
}

LogQueue::~LogQueue() {
    std::unique_lock guard(shared->lock);
    shared->stopping = true;
    shared->wake.notify_one();
    // wait_for gives up the mutex while it waits, which the writer needs to set done; a timeout
    // returns false, and joining then could block without end.
    bool done = shared->finished.wait_for(guard, shutdownWait, [&] { return shared->done; });
    guard.unlock();
    if (done)
        writer.join();
    else
        writer.detach(); // stuck in a write nobody reads: it keeps its own share of the state
}

void LogQueue::write(std::string line) {
    {
        std::lock_guard guard(shared->lock);
        if (shared->stopping) return;
        if (shared->queue.size() >= shared->maxQueued) {
            ++shared->dropped;
            return;
        }
        line += '\n';
        shared->queue.push_back(std::move(line));
    }
    shared->wake.notify_one();
}

uint64_t LogQueue::dropped() const {
    std::lock_guard guard(shared->lock);
    return shared->dropped;
}

void LogQueue::drain(const std::shared_ptr<Shared>& shared) {
    std::unique_lock guard(shared->lock);
    while (true) {
        shared->wake.wait(guard, [&] { return shared->stopping || !shared->queue.empty(); });
        std::deque<std::string> batch;
        batch.swap(shared->queue);
        // Read under the same lock as the swap: once stopping is set, write() adds nothing, so
        // this batch is the final one.
        bool last = shared->stopping;
        guard.unlock();
        std::string bytes;
        for (const auto& line : batch) bytes += line;
        writeAll(shared->fd, bytes);
        guard.lock();
        if (last && shared->queue.empty()) {
            shared->done = true;
            shared->finished.notify_all();
            return;
        }
    }
}

} // namespace updraft::server
