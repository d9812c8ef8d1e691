#pragma once

namespace updraft {

class GameObject;
class MenuManager;
class Transform;

// The tabs of the stand-alone screens' bar, named after the screen each one opens.
enum class ScreenTab { Play, Profile, Ranks, More };

// The height of the stand-alone screens' tab bar, in canvas units.
inline constexpr float screenBarHeight = 230;

// The round sound button at the top-left corner of `parent`, its top edge `top` below the
// parent's: a white disc whose first child carries the speaker, bound to `manager.sound()` and
// made its `soundButton`.
GameObject& buildSoundButton(Transform& parent, MenuManager& manager, float top);

// A stand-alone screen's controls on its canvas: its MenuManager, the sound button and the tab bar
// along the bottom (PLAY back to the game, PROFILE, RANKS and MORE, the maker's other games).
// `current` is the screen's own tab: it is lit and takes no tap.
MenuManager& buildScreenNavigation(Transform& canvas, ScreenTab current);

} // namespace updraft
