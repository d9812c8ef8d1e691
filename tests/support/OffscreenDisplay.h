#pragma once

#include "platform/core/Math.h"
#include "platform/render/Display.h"

#include <memory>
#include <string>
#include <vector>

namespace updraft::test {

// An offscreen display with the software renderer, as headless screenshots use, for tests
// that look at drawn pixels. Sets Input's screen size to match, so open it after the
// EngineHarness (a new engine resets Input) and keep it alive while frames draw.
class OffscreenDisplay {
public:
    // Software: what headless pictures draw with. Window: the renderer the game's window takes
    // (an accelerated one where the offscreen driver offers it, as Mesa's EGL does).
    enum class Renderer { Software, Window };

    explicit OffscreenDisplay(int width = 540, int height = 960, Renderer renderer = Renderer::Software);
    ~OffscreenDisplay();

    Display& display() { return *open; }
    // The colour drawn at a screen pixel (origin at the lower-left, as Input and cameras use).
    Color pixel(int x, int y) const;
    // The same at a pixel of the whole window, letterbox included.
    Color windowPixel(int x, int y) const;
    // Resizes the window as a player would, and tells Input the new screen.
    void resize(int width, int height);
    // SDL's name of the renderer that draws ("software", "opengl", ...).
    std::string rendererName() const;
    // Every pixel of the window drawn so far this frame, row by row from the top left.
    std::vector<Color> picture() const;

private:
    std::unique_ptr<Display> open;
};

// True when every channel of two colours lies within `tolerance` (0..1) of each other.
bool nearColor(Color a, Color b, float tolerance = 0.02f);

} // namespace updraft::test
