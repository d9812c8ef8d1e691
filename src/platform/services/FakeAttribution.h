#pragma once

#include "platform/services/AttributionService.h"

#include <optional>
#include <string>
#include <vector>

namespace updraft {

// Attribution for tests: records the start and every tracked token (started or not). Enabled after a start
// unless the test sets `enabled` itself.
class FakeAttribution final : public AttributionService {
public:
    std::optional<AttributionConfig> started;
    std::optional<bool> enabled; // none: enabled once started
    int starts = 0;
    std::vector<std::string> tracked;

    void start(const AttributionConfig& config) override {
        ++starts;
        if (!started) started = config;
    }
    bool isEnabled() const override { return enabled.value_or(started.has_value()); }
    void trackEvent(std::string_view eventToken) override { tracked.emplace_back(eventToken); }
};

} // namespace updraft
