#pragma once

#include "platform/services/AnalyticsLog.h"
#include "platform/services/EngineAnalytics.h"

namespace updraft {

// Custom engine events into the analytics log ("service": "engine"), the values as one object
// in the order given.
class DesktopEngineAnalytics final : public EngineAnalytics {
public:
    explicit DesktopEngineAnalytics(AnalyticsLog& log) : log(log) {}
    void customEvent(std::string_view name, const Values& values) override;

private:
    AnalyticsLog& log;
};

} // namespace updraft
