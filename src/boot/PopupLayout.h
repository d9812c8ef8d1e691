#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

#include <vector>

namespace updraft {

class Canvas;
class CanvasGroup;
class PopupProps;
class RectTransform;

// Arranges a pop-up card around what it shows, every frame: the card grows with the message,
// two buttons sit side by side, a lone button in the middle, and with no button the card shows
// pulsing dots for a waiting message. The whole pop-up fades and settles in when it opens, in
// real time (the game may be frozen). The canvas keeps the 1080 × 1920 reference inside the
// screen whatever its shape, so the card is never cut on a wide screen nor tiny on a tall one.
class PopupLayout : public Component {
public:
    PopupProps* props = nullptr;
    Canvas* canvas = nullptr;
    CanvasGroup* fade = nullptr;      // the whole pop-up, cover included
    RectTransform* waiting = nullptr; // the dots' row, shown when there is no button
    RectTransform* shadow = nullptr;  // the card's soft shadow, a sibling drawn before it
    std::vector<RectTransform*> dots;

    float cardWidth = 880;
    float waitingCardWidth = 640; // a waiting message needs no room for buttons
    Vec2 shadowOffset{0, -14};
    float padding = 72;    // around the message, above and below the buttons
    float messageGap = 56; // between the message and the buttons or the dots
    Vec2 buttonSize{348, 150};
    float buttonGap = 40;
    float promptButtonWidth = 500;
    float waitingHeight = 60;
    float minimumCardHeight = 300;
    float screenMargin = 60; // the card never comes closer to the screen's edges
    float openSeconds = 0.18f;
    float openStartScale = 0.92f;
    float dotPulseSeconds = 1.2f;

    void awake() override;
    void lateUpdate() override;
    // The card's place and size for what is shown now; lateUpdate calls it, tests may too.
    void arrange();

private:
    void fitCanvasToScreen();
    void animate(float realDelta);

    float openedSeconds = 0;
};

} // namespace updraft
