#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

namespace updraft::server {

// Latencies in fixed buckets, as a Prometheus histogram.
class LatencyHistogram {
public:
    static constexpr std::array<double, 12> bounds = {0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025,
                                                      0.05,   0.1,   0.25,   0.5,   1,    2.5};
    void observe(double seconds);
    // The histogram's lines under `name`, with `labels` ("" or `key="value"`).
    void render(std::string& out, std::string_view name, std::string_view labels = {}) const;

private:
    std::array<std::atomic<uint64_t>, bounds.size() + 1> counts{};
    std::atomic<uint64_t> total{0};
    std::atomic<uint64_t> sumMicros{0};
};

// What the server counts, written in the Prometheus text format for GET /metrics.
class ServerMetrics {
public:
    struct Extra {
        uint64_t failedAuthRefusals = 0;
        uint64_t badSignatureRefusals = 0;
        uint64_t signupRefusals = 0;
        uint64_t scoreRefusals = 0;
        uint64_t droppedLogLines = 0;
    };

    // `route` is a known path (unknown ones are counted together).
    void countRequest(std::string_view route, int status, double seconds);
    void countRefusedConnection() { ++refusedConnections; }
    void connectionOpened() { ++openConnections; }
    void connectionClosed() { --openConnections; }
    void countBadRequest(int status);

    LatencyHistogram storeSeconds; // time spent in the store, per call

    std::string render(const Extra& extra) const;

private:
    mutable std::mutex lock;
    std::map<std::pair<std::string, int>, uint64_t> requests;
    std::map<int, uint64_t> badRequests;
    LatencyHistogram requestSeconds;
    std::atomic<int64_t> openConnections{0};
    std::atomic<uint64_t> refusedConnections{0};
};

} // namespace updraft::server
