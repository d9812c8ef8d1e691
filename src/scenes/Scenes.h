#pragma once

namespace updraft {

// The widest play area the game takes, width over height (3:4 portrait); wider windows are
// letterboxed.
inline constexpr float portraitAspect = 3.0f / 4.0f;

// Registers every scene builder and prefab of the game with the engine. Call once at start-up;
// it also sets the game's portrait play area.
void registerGameContent();

} // namespace updraft
