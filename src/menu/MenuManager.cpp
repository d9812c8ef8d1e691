/*
 * Serves the scene-change and sound buttons. The three scene buttons share leaveFor(), which
 * clears the restart mark, stops the backend's work and plays the click before it loads the scene;
 * the sound button switches the sound and then redraws its icon from the "music" preference.
 */
#include "MenuManager.h"

#include "backend/ServerComponent.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/io/Preferences.h"
#include "platform/ui/Image.h"
#include "run/SoundManager.h"

namespace updraft {

void MenuManager::start() {
    if (SceneManager::activeScene().name() == "Game3") changeSoundIcon();
}

void MenuManager::switchScenes() {
    Preferences& prefs = Preferences::device();
    // Written and saved before the next scene loads, so that scene finds 0.
    prefs.setInt("restart", 0);
    prefs.save();
    ServerComponent::Instance().stopAll();
}

void MenuManager::leaveFor(const char* scene) {
    switchScenes();
    SoundManager::create().playMenuSound();
    SceneManager::loadScene(scene);
}

void MenuManager::home() { leaveFor("Game3"); }
void MenuManager::leaderboard() { leaveFor("Leaderboard"); }
void MenuManager::profile() { leaveFor("Profile"); }

void MenuManager::sound() {
    SoundManager& manager = SoundManager::create();
    manager.playMenuSound();
    if (Preferences::device().getInt("music") == 1)
        manager.mute();
    else
        manager.unmute();
    // Comes last because the icon is drawn from the preference, not from what was pressed.
    changeSoundIcon();
}

void MenuManager::changeSoundIcon() {
    // With no button, or a button without a child, there is no icon to change.
    if (!soundButton || soundButton->transform().childCount() == 0) return;
    GameObject& icon = soundButton->transform().child(0).gameObject();
    if (Image* image = icon.getComponent<Image>())
        image->sprite = Preferences::device().getInt("music") != 0 ? musicOn : musicOff;
}

} // namespace updraft
