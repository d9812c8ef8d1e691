/*
 * Opens one window with a renderer and answers size, clearing and pixel-reading requests against
 * them. The constructor sets SDL's hints, starts video, creates window and renderer, and only then
 * registers itself as the display `current()` returns. Sizes are asked of the renderer on each
 * call, and the play area is worked out from them, so nothing cached goes stale after a resize. A
 * frame moves between two viewports: `usePlayArea()` narrows drawing to the play area,
 * `drawLetterbox()` widens it to the window again, and `present()` shows the result.
 */
#include "Display.h"

#include "platform/core/FramePacing.h"
#include "platform/core/PlayArea.h"
#include "platform/core/QuietStandardError.h"

#include <SDL.h>

#ifdef __EMSCRIPTEN__
#include <emscripten/html5.h>
#endif

#include <cstdlib>
#include <stdexcept>
#include <string_view>

namespace updraft {
namespace {

// SDL falls back on its offscreen driver when no display answers; a windowed game there
// would run unseen. Asking for that driver by name (SDL_VIDEODRIVER) is still allowed.
bool fellBackToNoDisplay() {
    const char* driver = SDL_GetCurrentVideoDriver();
    // No driver at all counts as no display.
    if (!driver) return true;
    std::string_view name = driver;
    if (name != "offscreen" && name != "dummy") return false;
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    // The hint may list several drivers, so the name is searched for within it: with
    // "x11,offscreen" asked for, ending on "offscreen" is a choice and not a fallback.
    return !asked || std::string_view(asked).find(name) == std::string_view::npos;
}

} // namespace

Display::Display(const Options& options) : offscreen(options.offscreen) {
    // Driver hints have to be set before the video subsystem starts, because SDL picks its driver
    // then.
    if (offscreen) {
        // The fast headless set-up: offscreen driver drawing with the software renderer.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0"); // touches are read as touches, not as a mouse
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
#ifdef __EMSCRIPTEN__
    // Keys go to the game only while the canvas has the focus, so the page's own text field
    // (the phone's keyboard) types into the game once, through the page.
    SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, "#canvas");
#endif
    int started = 0;
    {
        // The inner scope ends the quieting right after the start-up call, before either error
        // below is thrown.
        QuietStandardError quiet("display search");
        started = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }
    if (started != 0) throw std::runtime_error(std::string("cannot start video: ") + SDL_GetError());
    if (!offscreen && fellBackToNoDisplay()) {
        // A constructor that throws never reaches its destructor, so the subsystems are released
        // here.
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        throw std::runtime_error("no display to open the window on (DISPLAY and WAYLAND_DISPLAY name none that "
                                 "answers); run with --headless to play without a window");
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | (offscreen ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
    int width = options.width, height = options.height;
#ifdef __EMSCRIPTEN__
    // The page lays the canvas out (the viewport less its safe areas); the window takes that
    // size, and SDL gives it the device's pixel ratio and follows it when it changes.
    double cssWidth = 0, cssHeight = 0;
    // When the query fails or the canvas has no size yet, the size from the options stands.
    // Fractions are cut: 412.5 becomes 412.
    if (emscripten_get_element_css_size("#canvas", &cssWidth, &cssHeight) == EMSCRIPTEN_RESULT_SUCCESS &&
        cssWidth >= 1 && cssHeight >= 1) {
        width = static_cast<int>(cssWidth);
        height = static_cast<int>(cssHeight);
    }
#endif
    sdlWindow =
        SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!sdlWindow) throw std::runtime_error(std::string("cannot open the window: ") + SDL_GetError());
    Uint32 rendererFlags = offscreen && !options.windowRenderer ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED;
    sdlRenderer = SDL_CreateRenderer(sdlWindow, -1, rendererFlags | SDL_RENDERER_TARGETTEXTURE);
    // Any failure of the preferred renderer, accelerated or not, gets a second try with plain
    // software drawing.
    if (!sdlRenderer) sdlRenderer = SDL_CreateRenderer(sdlWindow, -1, SDL_RENDERER_SOFTWARE);
    if (!sdlRenderer) {
        SDL_DestroyWindow(sdlWindow);
        throw std::runtime_error(std::string("cannot create a renderer: ") + SDL_GetError());
    }
    SDL_SetRenderDrawBlendMode(sdlRenderer, SDL_BLENDMODE_BLEND);
    // Numbers start at 1, so 0 never belongs to an opened display.
    number = ++opened;
    open = this;
    // Comes after `open` is set, so code reached from here finds this display through `current()`.
    FramePacing::applyToDisplay();
}

Display::~Display() {
    // A display opened later may have taken the place already; it must stay registered.
    if (open == this) open = nullptr;
    // The renderer draws into the window, so it goes first.
    if (sdlRenderer) SDL_DestroyRenderer(sdlRenderer);
    if (sdlWindow) SDL_DestroyWindow(sdlWindow);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void Display::clear(Color color) {
    // Clamps, then rounds to the nearest step: 0.5 gives 127.5 + 0.5 = 128, and 2.0 gives 255.
    auto channel = [](float v) { return static_cast<Uint8>(SDL_clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    SDL_SetRenderDrawColor(sdlRenderer, channel(color.r), channel(color.g), channel(color.b), channel(color.a));
    SDL_RenderClear(sdlRenderer);
}

void Display::present() { SDL_RenderPresent(sdlRenderer); }

Vec2 Display::windowPixelSize() const {
    int w = 0, h = 0;
    // Drawable pixels, which outnumber the window's own units on a high-density screen.
    SDL_GetRendererOutputSize(sdlRenderer, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

Rect Display::playArea() const { return PlayArea::of(windowPixelSize()); }

Vec2 Display::pixelSize() const {
    Rect area = playArea();
    return {area.width, area.height};
}

void Display::usePlayArea() {
    Rect area = playArea();
    SDL_Rect viewport{static_cast<int>(area.x), 0, static_cast<int>(area.width), static_cast<int>(area.height)};
    SDL_RenderSetViewport(sdlRenderer, &viewport);
}

void Display::drawLetterbox(Color color) {
    // Both resets come before the early return below, so a window without bars also ends with the
    // whole window as viewport and no clip.
    SDL_RenderSetClipRect(sdlRenderer, nullptr);
    SDL_RenderSetViewport(sdlRenderer, nullptr);
    Vec2 window = windowPixelSize();
    Rect area = playArea();
    if (area.width >= window.x) return;
    auto channel = [](float v) { return static_cast<Uint8>(SDL_clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    SDL_SetRenderDrawColor(sdlRenderer, channel(color.r), channel(color.g), channel(color.b), 255);
    // The right bar takes whatever is left, so rounding leaves no gap at the window's edge. For a
    // window 1920 wide with the area at 690 and 540 wide, the bars span 0 to 690 and 1230 to 1920.
    int left = static_cast<int>(area.x), right = static_cast<int>(area.x + area.width);
    SDL_Rect bars[2] = {{0, 0, left, static_cast<int>(window.y)},
                        {right, 0, static_cast<int>(window.x) - right, static_cast<int>(window.y)}};
    SDL_RenderFillRects(sdlRenderer, bars, 2);
}

Color Display::readWindowPixel(int x, int y) const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(sdlRenderer, &w, &h);
    if (x < 0 || y < 0 || x >= w || y >= h) return Color::clear();
    // Read over the whole window, whatever the viewport is now.
    SDL_Rect viewport;
    SDL_RenderGetViewport(sdlRenderer, &viewport);
    SDL_RenderSetViewport(sdlRenderer, nullptr);
    // SDL counts rows from the top: in a window 960 high, y = 0 reads row 959.
    SDL_Rect at{x, h - 1 - y, 1, 1};
    Uint8 rgba[4] = {0, 0, 0, 0};
    SDL_RenderReadPixels(sdlRenderer, &at, SDL_PIXELFORMAT_RGBA32, rgba, 4);
    // Puts the caller's viewport back, so a read in mid-frame does not move later drawing.
    SDL_RenderSetViewport(sdlRenderer, &viewport);
    return {rgba[0] / 255.0f, rgba[1] / 255.0f, rgba[2] / 255.0f, rgba[3] / 255.0f};
}

std::vector<Color> Display::readWindowPixels() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(sdlRenderer, &w, &h);
    SDL_Rect viewport;
    SDL_RenderGetViewport(sdlRenderer, &viewport);
    // A null rectangle reads only the current viewport; without this reset the rows would not span
    // the window.
    SDL_RenderSetViewport(sdlRenderer, nullptr);
    // Widened before multiplying, so a large window cannot overflow int. Each pixel takes four
    // bytes, which makes a row `w * 4` bytes long.
    std::vector<Uint8> rgba(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    SDL_RenderReadPixels(sdlRenderer, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), w * 4);
    SDL_RenderSetViewport(sdlRenderer, &viewport);
    std::vector<Color> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = {rgba[i * 4] / 255.0f, rgba[i * 4 + 1] / 255.0f, rgba[i * 4 + 2] / 255.0f,
                     rgba[i * 4 + 3] / 255.0f};
    return pixels;
}

std::string Display::rendererName() const {
    SDL_RendererInfo info;
    return SDL_GetRendererInfo(sdlRenderer, &info) == 0 ? info.name : "";
}

Color Display::readPixel(int x, int y) const {
    Rect area = playArea();
    // Checked against the play area and not the window, so a letterbox pixel is never returned as
    // part of the game's picture.
    if (x < 0 || y < 0 || x >= static_cast<int>(area.width) || y >= static_cast<int>(area.height))
        return Color::clear();
    // Cuts the offset to whole pixels just as `usePlayArea()` does, so both agree on the first
    // column: with the area at 690.7, x = 10 reads window column 700.
    return readWindowPixel(x + static_cast<int>(area.x), y);
}

void Display::resize(int width, int height) {
    // Takes window units, not pixels: at a pixel ratio of 2, 540 by 960 gives a drawable area of
    // 1080 by 1920.
    SDL_SetWindowSize(sdlWindow, width, height);
    // The renderer takes the new size from the window's resize event.
    SDL_PumpEvents();
}

} // namespace updraft
