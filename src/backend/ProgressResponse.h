#pragma once

#include "backend/ServerResponse.h"

#include <string>

namespace updraft {

// Answer of the progress download and upload: the JSON text of the player data record that
// the backend keeps for the account (empty when it keeps none).
struct ProgressResponse : ServerResponse {
    std::string progress;
};

void fromJson(const nlohmann::json& json, ProgressResponse& record);

} // namespace updraft
