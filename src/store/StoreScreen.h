#pragma once

namespace updraft {

class GUIStoreManager;

// The store tile's prefab name, registered by registerStorePrefabs.
inline constexpr const char* storeTilePrefab = "StoreTile";

// Registers the store's tile template.
void registerStorePrefabs();

// Builds the store screen on a canvas of its own, over the menu and the heads-up display,
// hidden until opened (GUIStoreManager::open); its manager starts when it is first shown.
GUIStoreManager& buildStoreScreen();

} // namespace updraft
