#pragma once

namespace updraft {

class Scene;

// "Leaderboard": the stand-alone leaderboard screen, loading this week's board at once, with an
// all-time button and a way back to the game.
void buildLeaderboard(Scene& scene);

} // namespace updraft
