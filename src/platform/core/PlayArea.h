#pragma once

#include "platform/core/Math.h"

namespace updraft {

// The part of the window the game plays in. The game is portrait: a window up to 3:4 wide is
// all play area; a wider one (a landscape desktop window) plays in a centred 3:4 column of
// its full height, and the bars beside it are letterbox. Everything the game calls the screen
// (Input::screenSize, cameras, canvases, pointer positions) is the play area.
struct PlayArea {
    static constexpr float widestAspect = 3.0f / 4.0f; // width over height

    // The play area in window pixels, x from the window's left edge; the full height.
    static Rect of(Vec2 windowPixels) {
        if (windowPixels.x <= 0 || windowPixels.y <= 0) return {0, 0, windowPixels.x, windowPixels.y};
        float widest = windowPixels.y * widestAspect;
        if (windowPixels.x <= widest + 0.5f) return {0, 0, windowPixels.x, windowPixels.y};
        float width = static_cast<float>(static_cast<int>(widest + 0.5f));
        float left = static_cast<float>(static_cast<int>((windowPixels.x - width) * 0.5f));
        return {left, 0, width, windowPixels.y};
    }
};

} // namespace updraft
