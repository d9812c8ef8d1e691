#pragma once

#include <httplib.h> // CPPHTTPLIB_USE_POLL comes from the build

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace updraft::server {

// cpp-httplib's task queue runs one connection per thread for as long as the connection is
// kept alive, so a fixed pool stalls new connections behind idle ones. This pool starts
// `minThreads` threads and adds one whenever a connection arrives while none is free, up to
// `maxThreads`; beyond that connections wait. Threads live until shutdown.
class ElasticThreadPool : public httplib::TaskQueue {
public:
    ElasticThreadPool(size_t minThreads, size_t maxThreads);
    ~ElasticThreadPool() override;

    void enqueue(std::function<void()> task) override;
    void shutdown() override;

private:
    void addThread();
    void work();

    size_t maxThreads;
    std::mutex lock;
    std::condition_variable wake;
    std::deque<std::function<void()>> tasks;
    std::vector<std::thread> threads;
    size_t idle = 0;
    bool stopping = false;
};

} // namespace updraft::server
