#pragma once

#include "crosspromo/PromoRecords.h"

#include "platform/core/Component.h"

namespace updraft {

class CanvasGroup;
class Image;

// The full-screen promotion of the global promotion's game: its large picture over the whole
// screen, a close button and a tap that opens the game's store page. Shown once per global
// promotion (TarvoCrossPromo records it); fades in and out in real time.
class TarvoCrossPromo_FullScreenPromo : public Component {
public:
    static constexpr float fadeSeconds = 0.25f;

    // Scene references.
    Image* largeImage = nullptr;
    CanvasGroup* fade = nullptr;

    GlobalGameData shownGame;
    float transitionDuration = 0;
    float transitionTimer = 0;
    bool isActive = false;

    void show(const GlobalGameData& game);
    void hide();
    bool needsFrames() const { return isActive || transitionTimer > 0; }
    void advance(double realSeconds);
    // Bound to the picture and the close button.
    void pictureClicked();
    void closeClicked();
};

} // namespace updraft
