#pragma once

#include "platform/core/Component.h"
#include "platform/render/Sprite.h"

namespace updraft {

class GameObject;

// The scene-switch and sound buttons of the secondary screens ("Leaderboard", "Profile") and
// of the menu: leaving a screen cancels its pending backend requests.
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
    void sound();

    void switchScenes();
    void changeSoundIcon();

private:
    void leaveFor(const char* scene);
};

} // namespace updraft
