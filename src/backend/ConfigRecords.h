#pragma once

#include "backend/ServerResponse.h"

#include <optional>
#include <string>
#include <vector>

namespace updraft {

struct ConfigData {
    std::string key;
    std::string value;
};

// Answer of the configuration list and of a list of keys.
struct ConfigResponse : ServerResponse {
    std::optional<std::vector<ConfigData>> data;
};

// Answer of a single configuration key.
struct ConfigKeyResponse : ServerResponse {
    std::optional<ConfigData> data;
};

void fromJson(const nlohmann::json& json, ConfigData& record);
void fromJson(const nlohmann::json& json, ConfigResponse& record);
void fromJson(const nlohmann::json& json, ConfigKeyResponse& record);

} // namespace updraft
