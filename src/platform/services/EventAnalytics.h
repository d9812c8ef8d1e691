#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace updraft {

// What the event-analytics dependency check found.
struct DependencyStatus {
    bool available = false;
    std::string text; // "available", or what is missing
};

// The event-analytics service: named events with at most one text parameter each.
class EventAnalytics {
public:
    virtual ~EventAnalytics() = default;

    // Checks (and fixes where it can) what the service needs, then answers once. The answer
    // may run on a worker thread: it must only set flags and log events (logEvent is safe
    // from any thread).
    virtual void checkDependencies(std::function<void(const DependencyStatus&)> onStatus) = 0;
    virtual void logEvent(std::string_view name) = 0;
    virtual void logEvent(std::string_view name, std::string_view parameterName, std::string_view value) = 0;
};

} // namespace updraft
