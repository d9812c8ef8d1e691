#pragma once

#include "platform/core/Math.h"

namespace updraft {

// The part of the window the game plays in. A game may set its widest shape (a portrait game
// 3:4): a window up to that wide is all play area; a wider one (a landscape desktop window)
// plays in a centred column of that shape and of its full height, and the bars beside it are
// letterbox. Everything the game calls the screen (Input::screenSize, cameras, canvases,
// pointer positions) is the play area. With no shape set, the whole window plays.
class PlayArea {
public:
    // Width over height; 0 for no limit. Set before the first frame.
    static void setWidestAspect(float widthOverHeight) { widest() = widthOverHeight; }
    static float widestAspect() { return widest(); }

    // The play area in window pixels, x from the window's left edge; the full height.
    static Rect of(Vec2 windowPixels) {
        if (windowPixels.x <= 0 || windowPixels.y <= 0 || widest() <= 0) return {0, 0, windowPixels.x, windowPixels.y};
        float widestWidth = windowPixels.y * widest();
        if (windowPixels.x <= widestWidth + 0.5f) return {0, 0, windowPixels.x, windowPixels.y};
        float width = static_cast<float>(static_cast<int>(widestWidth + 0.5f));
        float left = static_cast<float>(static_cast<int>((windowPixels.x - width) * 0.5f));
        return {left, 0, width, windowPixels.y};
    }

private:
    static float& widest() {
        static float value = 0;
        return value;
    }
};

} // namespace updraft
