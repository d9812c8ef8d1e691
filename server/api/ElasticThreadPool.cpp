/*
 * Runs queued connection tasks on threads that share one mutex, one condition variable and a count
 * of waiting threads. enqueue() stores a task and may grow the pool, work() is the loop of each
 * thread, and shutdown() lets the queue drain before it joins.
 */
#include "ElasticThreadPool.h"

namespace updraft::server {

ElasticThreadPool::ElasticThreadPool(size_t minThreads, size_t maxCount)
    : maxThreads(std::max(minThreads, maxCount)) {
    std::lock_guard guard(lock);
    for (size_t i = 0; i < minThreads; ++i)
        addThread();
}

ElasticThreadPool::~ElasticThreadPool() {
    shutdown();
}

void ElasticThreadPool::addThread() {
    threads.emplace_back([this] { work(); });
}

void ElasticThreadPool::enqueue(std::function<void()> task) {
    {
        std::lock_guard guard(lock);
        if (stopping) return;
        tasks.push_back(std::move(task));
        // A notified thread still counts as idle until it wakes, so the whole queue is compared:
        // one idle thread and two queued tasks start another thread.
        if (idle < tasks.size() && threads.size() < maxThreads) addThread();
    }
    wake.notify_one();
}

void ElasticThreadPool::shutdown() {
    {
        std::lock_guard guard(lock);
        if (stopping && threads.empty()) return;
        stopping = true;
    }
    wake.notify_all();
    std::vector<std::thread> running;
    {
        std::lock_guard guard(lock);
        running.swap(threads);
    }
    for (auto &thread : running)
        thread.join();
}

void ElasticThreadPool::work() {
    std::unique_lock guard(lock);
    for (;;) {
        ++idle;
        wake.wait(guard, [this] { return stopping || !tasks.empty(); });
        --idle;
        if (tasks.empty()) return; // stopping, and every queued connection was served
        auto task = std::move(tasks.front());
        tasks.pop_front();
        guard.unlock();
        task();
        guard.lock();
    }
}

} // namespace updraft::server
