#pragma once

namespace updraft {

// Registers every scene builder and prefab of the game with the engine. Call once at start-up.
void registerGameContent();

} // namespace updraft
