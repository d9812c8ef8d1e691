/*
 * Data holders for the leaderboard: a list of users with a rank beside it, and a separate answer
 * for the player's own score.
 */
#pragma once

#include "backend/ServerResponse.h"

#include <optional>
#include <string>
#include <vector>

namespace updraft {

struct LeaderboardUser {
    std::string name;
    std::string score; // shown as received
    std::string continent;
    std::string country;
    std::string city;
    bool isCurrentUser = false;
};

struct LeaderboardData {
    std::optional<std::vector<LeaderboardUser>> users; // best first
    // Stays 0 when no usable number arrives, so 0 can also mean that no rank was given.
    int rank = 0;
};

struct LeaderboardResponse : ServerResponse {
    std::optional<LeaderboardData> data;
};

// Answer of the trophy and multiplayer-score operations.
struct RankResponse : ServerResponse {
    int myScore = 0;
};

void fromJson(const nlohmann::json& json, LeaderboardUser& record);
void fromJson(const nlohmann::json& json, LeaderboardData& record);
void fromJson(const nlohmann::json& json, LeaderboardResponse& record);
void fromJson(const nlohmann::json& json, RankResponse& record);

} // namespace updraft
