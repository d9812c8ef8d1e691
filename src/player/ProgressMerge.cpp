/*
 * Merges three records: the difference between two device records is applied to a copy of the
 * server's, and the inputs stay unchanged.
 */
#include "ProgressMerge.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace updraft {
namespace {

void addBoughtSince(NameList& into, const NameList& before, const NameList& now) {
    // A name the server already lists is skipped, so an item bought on both sides appears once.
    for (const std::string& name : now.items())
        if (!before.contains(name) && !into.contains(name)) into.add(name);
}

} // namespace

PlayerData progressWithChangesSince(const PlayerData& server, const PlayerData& before, const PlayerData& now) {
    PlayerData joined = server;
    // Summed in 64 bits so it cannot overflow before the clamp: server 10, before 50, now 20 gives
    // -20, stored as 0.
    int64_t gems = int64_t{server.currency} + now.currency - before.currency;
    joined.currency = static_cast<int32_t>(std::clamp<int64_t>(gems, 0, std::numeric_limits<int32_t>::max()));
    addBoughtSince(joined.skinOwned, before.skinOwned, now.skinOwned);
    addBoughtSince(joined.trailOwned, before.trailOwned, now.trailOwned);
    addBoughtSince(joined.colorOwned, before.colorOwned, now.colorOwned);
    if (now.dailyRewardDate.value_or("") != before.dailyRewardDate.value_or(""))
        joined.dailyRewardDate = now.dailyRewardDate;
    return joined;
}

} // namespace updraft
