#pragma once

#include "platform/core/Component.h"

namespace updraft {

class Image;
class Splash;
class RectTransform;

// The splash's loading bar and its floating balloon: the bar eases towards how far the boot
// has come (a start, the wait for the configuration, the hand-over), so a player sees it move
// at once and never stall; the balloon bobs gently. Real time, so a frozen world does not stop it.
class SplashProgress : public Component {
public:
    // Scene values.
    Splash* splash = nullptr;
    Image* fill = nullptr;            // a filled image
    RectTransform* balloon = nullptr; // bobs about its starting height
    float startFill = 0.18f;          // shown from the first frame
    float waitingFill = 0.85f;        // approached while the configuration is awaited
    float easePerSecond = 6;          // how fast the bar closes on its target
    float bobHeight = 18;             // canvas units
    float bobSeconds = 2.4f;          // one bob, up and down

    void start() override;
    void update() override;

    // Where the bar is heading now, from 0 to 1.
    float targetFill() const;

private:
    float restY = 0;
    float clock = 0;
};

} // namespace updraft
