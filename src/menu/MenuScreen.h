#pragma once

namespace updraft {

class GameManager;
class GameObject;
class InitGameCanvas;
class MenuExit;
class UiManager;

// What the menu's builder made: the menu canvas ("GUICanvas", hidden until the deferred set-up
// shows it) with its tabs (profile, leaderboard), the change-name panel and the daily wheel,
// and its manager.
struct MenuScreen {
    GameObject* canvas = nullptr;
    UiManager* menu = nullptr;
    MenuExit* exit = nullptr; // takes the main tab's controls away once the run is armed
};

// Builds the main menu of "Game3" over the heads-up display and binds its controls to the
// menu's operations and to `game`.
MenuScreen buildMenuScreen(GameManager& game);

} // namespace updraft
