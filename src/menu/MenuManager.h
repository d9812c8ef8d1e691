#pragma once

#include "platform/core/Component.h"
#include "platform/render/Sprite.h"

namespace updraft {

class GameObject;

// The scene-switch and sound buttons of the stand-alone screens ("Leaderboard", "Profile",
// "ChangeName") and the sound button of the game scene's menu, which also opens the stand-alone
// screens: leaving a screen clears a pending revive's "restart", cancels the screen's pending
// backend requests and plays the menu sound.
class MenuManager : public Component {
public:
    Sprite musicOn;
    Sprite musicOff;
    GameObject* soundButton = nullptr; // its first child carries the icon

    void start() override;

    // Bound to buttons.
    void home();
    void leaderboard();
    void profile();
    void changeName();
    void sound();

    void switchScenes();
    void changeSoundIcon();

private:
    void leaveFor(const char* scene);
};

} // namespace updraft
