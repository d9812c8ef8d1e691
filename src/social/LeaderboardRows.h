#pragma once

namespace updraft {

class BoardStatus;
class Canvas;
class LeaderBoardManager;
class Transform;

// The leaderboards' row prefabs: "LeaderBoardRow" (variant "mine": the player's own row, marked,
// with a MyRow) for the menu's board and "RowTemplate" (the same variants) for the stand-alone screen.
void registerLeaderboardPrefabs();

// Row height and gap, in canvas units.
inline constexpr float leaderboardRowHeight = 120;
inline constexpr float leaderboardRowSpacing = 14;

// The status line of a board, centred `y` canvas units below the top of `parent`: a message and a
// RETRY button, hidden until the board has nothing to show.
BoardStatus& buildBoardStatus(Transform& parent, float y);

// The menu's leaderboard panel, stretched over `parent`, its list scrolling under two tabs and
// the pinned own row at its foot. It loads the weekly board when it first becomes active.
LeaderBoardManager& buildLeaderBoardPanel(Transform& parent, Canvas& canvas);

} // namespace updraft
