#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace updraft {

// The engine's own custom-event sink: one event with a name and text values, kept in order.
class EngineAnalytics {
public:
    using Values = std::vector<std::pair<std::string, std::string>>;

    virtual ~EngineAnalytics() = default;
    virtual void customEvent(std::string_view name, const Values& values) = 0;
};

} // namespace updraft
