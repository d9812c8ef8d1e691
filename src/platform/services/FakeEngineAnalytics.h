#pragma once

#include "platform/services/EngineAnalytics.h"

#include <string>
#include <vector>

namespace updraft {

// The engine's custom-event sink for tests: keeps every event with its values.
class FakeEngineAnalytics final : public EngineAnalytics {
public:
    struct Event {
        std::string name;
        Values values;
    };
    std::vector<Event> events;

    void customEvent(std::string_view name, const Values& values) override {
        events.push_back({std::string(name), values});
    }
};

} // namespace updraft
