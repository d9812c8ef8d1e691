/*
 * Collects counts and latencies while requests are served and writes them out as one page of
 * Prometheus text. Values go in through the observe and count methods, and ServerMetrics::render
 * reads them back without resetting anything. The two maps share one mutex, while histograms and
 * connection counts are separate atomics read one at a time, so a page made under load can mix
 * slightly different moments. Both render methods build their output from the two small helpers at
 * the top, which fix the line format.
 */
#include "ServerMetrics.h"

#include <cstdio>

namespace updraft::server {
namespace {

// Seventeen significant digits let a double be read back unchanged, and whole counts up to 2^53
// come out exact. Labels must arrive as finished key="value" pairs, since nothing is escaped here;
// empty labels leave out the braces.
void line(std::string& out, std::string_view name, std::string_view labels, double value) {
    char number[64];
    std::snprintf(number, sizeof number, "%.17g", value);
    out.append(name);
    if (!labels.empty()) out.append("{").append(labels).append("}");
    out.append(" ").append(number).append("\n");
}

void header(std::string& out, std::string_view name, std::string_view type, std::string_view help) {
    out.append("# HELP ").append(name).append(" ").append(help).append("\n");
    out.append("# TYPE ").append(name).append(" ").append(type).append("\n");
}

} // namespace

// Each bound belongs to its own bucket: 0.001 s stops at index 1, while 3 s passes all twelve
// bounds and lands in the extra slot, index 12. Buckets are stored separately and summed only in
// render, so one observation touches one bucket.
void LatencyHistogram::observe(double seconds) {
    size_t bucket = 0;
    while (bucket < bounds.size() && seconds > bounds[bucket]) ++bucket;
    ++counts[bucket];
    ++total;
    // The sum is kept in whole microseconds so that an integer atomic can hold it; the fraction is
    // cut off, and render divides by 1e6 to get seconds again.
    sumMicros += static_cast<uint64_t>(seconds * 1e6);
}

void LatencyHistogram::render(std::string& out, std::string_view name, std::string_view labels) const {
    std::string bucketName = std::string(name) + "_bucket";
    std::string prefix = labels.empty() ? std::string() : std::string(labels) + ",";
    uint64_t cumulative = 0;
    // A Prometheus bucket counts everything up to its bound, hence the running sum: stored counts
    // 2, 1, 0 are written as 2, 3, 3. The loop runs one step past the bounds to reach the overflow
    // slot, written as +Inf.
    for (size_t i = 0; i <= bounds.size(); ++i) {
        cumulative += counts[i].load();
        char bound[32];
        if (i < bounds.size())
            std::snprintf(bound, sizeof bound, "%g", bounds[i]);
        else
            std::snprintf(bound, sizeof bound, "+Inf");
        line(out, bucketName, prefix + "le=\"" + bound + "\"", static_cast<double>(cumulative));
    }
    line(out, std::string(name) + "_sum", labels, static_cast<double>(sumMicros.load()) / 1e6);
    line(out, std::string(name) + "_count", labels, static_cast<double>(total.load()));
}

void ServerMetrics::countRequest(std::string_view route, int status, double seconds) {
    requestSeconds.observe(seconds);
    std::lock_guard guard(lock);
    // Every 404 shares one key, so made-up paths cannot each add an entry to the map. A new pair
    // starts at zero before the increment.
    ++requests[{status == 404 ? std::string("unknown") : std::string(route), status}];
}

void ServerMetrics::countBadRequest(int status) {
    std::lock_guard guard(lock);
    ++badRequests[status];
}

std::string ServerMetrics::render(const Extra& extra) const {
    std::string out;
    header(out, "updraft_requests_total", "counter", "Requests answered, by path and status.");
    {
        // Held across both maps, and released before the histograms and gauges, which need no
        // lock.
        std::lock_guard guard(lock);
        for (const auto& [key, count] : requests)
            line(out, "updraft_requests_total",
                 "path=\"" + key.first + "\",status=\"" + std::to_string(key.second) + "\"",
                 static_cast<double>(count));
        header(out, "updraft_bad_requests_total", "counter",
               "Requests refused before they reached the API (malformed, too large, timed out), by status.");
        for (const auto& [status, count] : badRequests)
            line(out, "updraft_bad_requests_total", "status=\"" + std::to_string(status) + "\"",
                 static_cast<double>(count));
    }
    header(out, "updraft_request_duration_seconds", "histogram", "Time from a whole request to its answer.");
    requestSeconds.render(out, "updraft_request_duration_seconds");
    header(out, "updraft_store_duration_seconds", "histogram", "Time spent in the store per call.");
    storeSeconds.render(out, "updraft_store_duration_seconds");
    header(out, "updraft_open_connections", "gauge", "Connections open now.");
    line(out, "updraft_open_connections", {}, static_cast<double>(openConnections.load()));
    header(out, "updraft_refused_connections_total", "counter",
           "Connections closed at once: their address or the server had too many.");
    line(out, "updraft_refused_connections_total", {}, static_cast<double>(refusedConnections.load()));
    header(out, "updraft_limiter_refusals_total", "counter", "Requests refused with 429, by limit.");
    line(out, "updraft_limiter_refusals_total", "limit=\"failed_authentication\"",
         static_cast<double>(extra.failedAuthRefusals));
    line(out, "updraft_limiter_refusals_total", "limit=\"bad_signature\"",
         static_cast<double>(extra.badSignatureRefusals));
    line(out, "updraft_limiter_refusals_total", "limit=\"signup\"", static_cast<double>(extra.signupRefusals));
    line(out, "updraft_limiter_refusals_total", "limit=\"score\"", static_cast<double>(extra.scoreRefusals));
    header(out, "updraft_access_log_dropped_lines_total", "counter",
           "Access log lines dropped because the log could not keep up.");
    line(out, "updraft_access_log_dropped_lines_total", {}, static_cast<double>(extra.droppedLogLines));
    return out;
}

} // namespace updraft::server
