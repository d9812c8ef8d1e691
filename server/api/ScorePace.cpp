/*
 * Works out from the levels' JSON the highest number of points a score can gain in one second.
 */
#include "ScorePace.h"

#include "server/api/LevelsData.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <stdexcept>

namespace updraft::server {

double pointsPerSecond(std::string_view levelsJson) {
    // With exceptions off, unreadable JSON gives a discarded value, which fails the is_object()
    // test below.
    nlohmann::json design = nlohmann::json::parse(levelsJson, nullptr, false);
    if (!design.is_object() || !design.contains("levels") || !design["levels"].is_array() || design["levels"].empty())
        throw std::runtime_error("the levels' data holds no levels");
    // The balloon's velocity step per frame is this share of a level's balloonSpeed.
    constexpr double stepShare = 0.049999997;
    double fastest = 0;
    for (const auto& level : design["levels"]) {
        // A maxVelocity of 2 and a balloonSpeed of 40 give 20 + 2 = 22, and so 82 points per
        // second.
        double cap = 10.0 * level.value("maxVelocity", 0.0);
        fastest = std::max(fastest, cap + stepShare * level.value("balloonSpeed", 0.0));
    }
    return framesPerSecond + fastest;
}

double builtInPointsPerSecond() {
    // Computed on the first call and then kept.
    static const double pace = pointsPerSecond(levelsJson());
    return pace;
}

} // namespace updraft::server
