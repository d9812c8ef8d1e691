/*
 * Wraps a Display opened offscreen so that a test can draw, resize and read pixels back. The
 * constructor and resize both pass the display's size on to Input, so that pointer positions and
 * drawn pixels share one screen.
 */
#include "OffscreenDisplay.h"

#include "platform/core/Input.h"

#include <cmath>

namespace updraft::test {

OffscreenDisplay::OffscreenDisplay(int width, int height, Renderer renderer) {
    Display::Options options;
    options.width = width;
    options.height = height;
    options.offscreen = true;
    options.windowRenderer = renderer == Renderer::Window;
    open = std::make_unique<Display>(options);
    Input::setScreenSize(open->pixelSize());
}

OffscreenDisplay::~OffscreenDisplay() = default;

Color OffscreenDisplay::pixel(int x, int y) const { return open->readPixel(x, y); }

Color OffscreenDisplay::windowPixel(int x, int y) const { return open->readWindowPixel(x, y); }

void OffscreenDisplay::resize(int width, int height) {
    open->resize(width, height);
    // Takes the size from the display, not from the arguments, because a letterboxed window is
    // larger than its screen.
    Input::setScreenSize(open->pixelSize());
}

std::string OffscreenDisplay::rendererName() const { return open->rendererName(); }

std::vector<Color> OffscreenDisplay::picture() const { return open->readWindowPixels(); }

// Alpha counts like the other channels.
bool nearColor(Color a, Color b, float tolerance) {
    return std::fabs(a.r - b.r) <= tolerance && std::fabs(a.g - b.g) <= tolerance &&
           std::fabs(a.b - b.b) <= tolerance && std::fabs(a.a - b.a) <= tolerance;
}

} // namespace updraft::test
