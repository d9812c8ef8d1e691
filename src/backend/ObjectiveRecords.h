/*
 * Data holders for the objectives, each with three star values and a star count, and for the row
 * check answer.
 */
#pragma once

#include "backend/ServerResponse.h"

#include <optional>
#include <string>
#include <vector>

namespace updraft {

struct ObjectiveData {
    std::string name;
    std::string custom_id;
    std::string type;
    int star1 = 0;
    int star2 = 0;
    int star3 = 0;
    int priority = 0;
    std::string desc;
    int stars = 0;
};

struct ObjectiveResponse : ServerResponse {
    // Test this before iterating; an answer may come without a list.
    std::optional<std::vector<ObjectiveData>> objectives;
};

struct CheckRowsResponse : ServerResponse {
    std::string message;
};

void fromJson(const nlohmann::json& json, ObjectiveData& record);
void fromJson(const nlohmann::json& json, ObjectiveResponse& record);
void fromJson(const nlohmann::json& json, CheckRowsResponse& record);

} // namespace updraft
