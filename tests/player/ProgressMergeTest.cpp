/*
 * Runs the merge of a player record over a table of cases, each holding the server's record, the
 * device's record before and now, and the record expected back. Both sides are compared through
 * toJson, so every field it writes must agree, not just the one a case is about.
 */
#include "player/ProgressMerge.h"

#include <gtest/gtest.h>

namespace updraft::test {
namespace {

// Starts from the default record, so fields left unset are equal in all four records of a case,
// and the shared default date keeps it out of every case but the last.
PlayerData record(int32_t gems, std::initializer_list<std::string> skins, const char* date = "3/2/2026") {
    PlayerData data = PlayerData::defaultRecord();
    data.currency = gems;
    for (const std::string& skin : skins) data.skinOwned.add(skin);
    data.dailyRewardDate = date;
    return data;
}

TEST(ProgressWithChangesSince, keepsTheServersProgressAndAddsWhatTheDeviceDidSince) {
    struct Case {
        const char* why;
        PlayerData server, before, now, expected;
    };
    // Gems merge as server + (now - before): 900 + (50 - 150) = 800, and 20 + (100 - 500) = -380
    // becomes 0.
    const Case cases[] = {
        {"nothing done since: the server's progress", record(900, {"Skin7"}), record(12, {"Skin3"}),
         record(12, {"Skin3"}), record(900, {"Skin7"})},
        {"gems won since are added", record(900, {"Skin7"}), record(0, {}), record(75, {}), record(975, {"Skin7"})},
        {"a purchase since: its item joins, its price is paid from the server's balance", record(900, {"Skin7"}),
         record(150, {}), record(50, {"Skin2"}), record(800, {"Skin7", "Skin2"})},
        {"an item the server has already is listed once", record(900, {"Skin7"}), record(150, {}),
         record(50, {"Skin7"}), record(800, {"Skin7"})},
        {"items the device had before are the server's to keep or not", record(64, {}), record(777, {"Skin3"}),
         record(780, {"Skin3"}), record(67, {})},
        {"spending more than the server holds leaves none, never a debt", record(20, {}), record(500, {}),
         record(100, {"Skin4"}), record(0, {"Skin4"})},
        {"a daily check since takes its date", record(900, {}, "1/1/2026"), record(0, {}, "1/1/2026"),
         record(0, {}, "4/1/2026"), record(900, {}, "4/1/2026")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(progressWithChangesSince(c.server, c.before, c.now).toJson(), c.expected.toJson());
    }
}

} // namespace
} // namespace updraft::test
