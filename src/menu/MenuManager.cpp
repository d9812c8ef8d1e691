#include "MenuManager.h"

#include "backend/ServerComponent.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/io/Preferences.h"
#include "platform/ui/Image.h"
#include "run/SoundManager.h"

namespace updraft {

// Every screen with a sound button shows the kept setting from its first frame, not only the game
// scene: the button's picture as built says nothing about it.
void MenuManager::start() { changeSoundIcon(); }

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
void MenuManager::changeName() { leaveFor("ChangeName"); }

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
