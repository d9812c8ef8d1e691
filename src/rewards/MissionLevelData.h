#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace updraft {

// One step of the weekly mission ladder: the rows a week needs for it and the multiplier it gives.
struct MissionLevelData {
    int32_t numberOfRows = 0;
    float multiplier = 1;

    // The ladder as authored in data/missions.json, steps in ascending order of rows; a fault
    // throws ContentError naming the field.
    static std::vector<MissionLevelData> parse(std::string_view text, const std::string& source);
    static std::vector<MissionLevelData> load();
};

} // namespace updraft
