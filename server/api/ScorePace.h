#pragma once

#include "server/store/Store.h"

#include <string_view>

namespace updraft::server {

// The fastest a score can grow, from the levels' balloon tuning: every frame adds the rise
// rounded up (at least 1 for any rise), so at the game's 60 frames a second a score grows by at
// most 60 plus the fastest level's top speed (its velocity cap plus the one step that may pass
// it) per second.
double pointsPerSecond(std::string_view levelsJson);
// The same for the levels this server was built with.
double builtInPointsPerSecond();

inline constexpr int framesPerSecond = 60;

} // namespace updraft::server
