#pragma once

#include "platform/services/AnalyticsLog.h"
#include "platform/services/EventAnalytics.h"

#include <thread>

namespace updraft {

// Event analytics into the analytics log ("service": "events"). The dependency check answers
// "available" from a worker thread, as the phone services do; the thread is joined when the
// service goes.
class DesktopEventAnalytics final : public EventAnalytics {
public:
    explicit DesktopEventAnalytics(AnalyticsLog& log) : log(log) {}
    ~DesktopEventAnalytics() override;

    void checkDependencies(std::function<void(const DependencyStatus&)> onStatus) override;
    void logEvent(std::string_view name) override;
    void logEvent(std::string_view name, std::string_view parameterName, std::string_view value) override;

private:
    AnalyticsLog& log;
    std::thread checker;
};

} // namespace updraft
