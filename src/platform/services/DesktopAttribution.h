#pragma once

#include "platform/services/AnalyticsLog.h"
#include "platform/services/AttributionService.h"

namespace updraft {

// Attribution into the analytics log ("service": "attribution"): enabled once started, and
// every tracked token one line. The start itself is a line too (app token, environment).
class DesktopAttribution final : public AttributionService {
public:
    explicit DesktopAttribution(AnalyticsLog& log) : log(log) {}

    void start(const AttributionConfig& config) override;
    bool isEnabled() const override { return started; }
    void trackEvent(std::string_view eventToken) override;

private:
    AnalyticsLog& log;
    bool started = false;
};

} // namespace updraft
