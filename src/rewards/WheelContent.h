#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace updraft {

// The daily wheel as authored in data/wheel.json: its turning speed, its whole turns and its
// prizes in order around the wheel, clockwise from the one under the pointer at rest.
struct WheelContent {
    static constexpr size_t maxPrizes = 24; // segments narrower than 15 degrees cannot hold a label

    struct PrizeContent {
        int32_t bonusCoins = 0;
        float multiplier = 1;
    };
    float baseSpeed = 20;
    int32_t rounds = 3;
    std::vector<PrizeContent> prizes;

    // Reads a file's text; a fault throws ContentError naming the field.
    static WheelContent parse(std::string_view text, const std::string& source);
    // The game's own wheel, data/wheel.json.
    static WheelContent load();
};

} // namespace updraft
