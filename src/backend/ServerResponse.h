#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>

namespace updraft {

// The base of every backend answer. The backend puts "success" in `result` when the operation
// succeeded; the transport never looks at it, the callers do.
struct ServerResponse {
    std::string result;
};

// Every answer record is read from its JSON object by matching member names to field names;
// absent members leave fields at their defaults.
void fromJson(const nlohmann::json& json, ServerResponse& record);

} // namespace updraft
