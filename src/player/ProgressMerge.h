#pragma once

#include "player/PlayerData.h"

namespace updraft {

// The server's progress with what the player did on this device since `before`, the device's
// record when the server's progress was asked for: the gems won or spent since are added to the
// server's balance (never below 0), the cosmetics bought since join the server's, and a daily
// check done since replaces the server's date. With nothing done since, this is the server's
// progress as it is.
PlayerData progressWithChangesSince(const PlayerData& server, const PlayerData& before, const PlayerData& now);

} // namespace updraft
