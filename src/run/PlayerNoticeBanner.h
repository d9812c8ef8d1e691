#pragma once

#include "platform/core/Component.h"
#include "platform/io/PlayerNotices.h"

#include <optional>

namespace updraft {

class CanvasGroup;
class GameObject;
class Image;
class Text;

// Shows the latest player notice (PlayerNotices) on a small card near the bottom of the game
// scene for a few seconds of real time, then fades it out. It takes every waiting notice each
// frame, so a notice posted at boot shows once the scene is up; a newer one replaces it at once.
// It never takes the pointer.
class PlayerNoticeBanner : public Component {
public:
    GameObject* card = nullptr;
    CanvasGroup* cardGroup = nullptr; // the card's fade
    Text* message = nullptr;
    Image* accent = nullptr;  // the stripe that tells the kind of notice
    float showSeconds = 4;    // scene: how long a notice stays, fade included
    float fadeSeconds = 0.4f; // scene

    // Builds the banner on a canvas of its own above the scene's others, hidden.
    static PlayerNoticeBanner& create();

    // Runs in real time: the game is frozen in the menu, when most notices come.
    void update() override;
    // The notice on screen, if any.
    const std::optional<PlayerNotice>& shown() const { return current; }

private:
    void hide();

    std::optional<PlayerNotice> current;
    float remainingSeconds = 0;
};

} // namespace updraft
