/*
 * Fills the leaderboard and rank answers from JSON; an answer reads its inherited ServerResponse
 * fields first, then its own.
 */
#include "LeaderboardRecords.h"

#include "backend/RecordReader.h"

namespace updraft {

using records::read;

void fromJson(const nlohmann::json& json, LeaderboardUser& record) {
    read(json, "name", record.name);
    // Kept as text: a numeric 1500 arrives as "1500".
    read(json, "score", record.score);
    read(json, "continent", record.continent);
    read(json, "country", record.country);
    read(json, "city", record.city);
    read(json, "isCurrentUser", record.isCurrentUser);
}

void fromJson(const nlohmann::json& json, LeaderboardData& record) {
    read(json, "users", record.users);
    read(json, "rank", record.rank);
}

void fromJson(const nlohmann::json& json, LeaderboardResponse& record) {
    // The cast picks the base overload; passing record itself would call this function again.
    fromJson(json, static_cast<ServerResponse&>(record));
    read(json, "data", record.data);
}

void fromJson(const nlohmann::json& json, RankResponse& record) {
    fromJson(json, static_cast<ServerResponse&>(record));
    read(json, "myScore", record.myScore);
}

} // namespace updraft
