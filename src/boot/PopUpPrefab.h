#pragma once

namespace updraft {

// The prefab name of the game's pop-up.
inline constexpr const char* popUpPrefabName = "PopUp";

// Registers the pop-up template: an overlay canvas above every other interface, a dim cover
// that takes the pointer, and a white rounded card with a navy message, a waiting indicator and
// two big pill buttons ("yes" orange, "no" navy), described by its PopupProps and arranged by
// its PopupLayout.
void registerPopUpPrefab();

} // namespace updraft
