#pragma once

#include "platform/core/Math.h"

#include <cstdint>
#include <string>
#include <vector>

struct SDL_Window;
struct SDL_Renderer;

namespace updraft {

// The game's window and its 2D renderer. Headless runs that draw (screenshots, benchmarks)
// use SDL's offscreen video driver with the software renderer.
class Display {
public:
    struct Options {
        int width = 540;
        int height = 960;
        bool offscreen = false; // no window on screen: SDL's offscreen driver
        // Offscreen, yet drawn with the renderer a window takes (accelerated where the driver
        // offers one) instead of the software one: tests compare what the two draw.
        bool windowRenderer = false;
        std::string title = "Updraft";
    };

    // Opens the window; throws with SDL's error text when that fails, and when no display
    // answers (SDL would fall back on its offscreen driver unless SDL_VIDEODRIVER asks for it).
    explicit Display(const Options& options);
    ~Display();
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    // The display that is open, or null (headless runs that do not draw).
    static Display* current() { return open; }

    void clear(Color color);
    void present();
    // Size of the play area in pixels, what the game calls the screen (follows window resizes).
    Vec2 pixelSize() const;
    // Size of the whole drawable area in pixels, letterbox included.
    Vec2 windowPixelSize() const;
    // The play area within the drawable area (PlayArea::of).
    Rect playArea() const;
    // Makes the play area the renderer's viewport: drawing and clipping from here on are in
    // play-area pixels. Called at the start of each drawn frame.
    void usePlayArea();
    // Fills the bars beside the play area (none on a portrait window) with `color`, and leaves
    // the whole window as the viewport, for the picture to be read or presented.
    void drawLetterbox(Color color);
    // The colour drawn so far this frame at a pixel of the play area (origin at its lower-left
    // corner, as Input uses); read before present() for the frame's final picture.
    Color readPixel(int x, int y) const;
    // The colour at a pixel of the whole window (origin at its lower-left corner).
    Color readWindowPixel(int x, int y) const;
    // Every pixel of the whole window drawn so far this frame, row by row from the top left.
    std::vector<Color> readWindowPixels() const;
    // SDL's name of the renderer that draws ("software", "opengl", ...).
    std::string rendererName() const;
    // Asks for a new window size, as a player dragging its edge would; read back by pixelSize().
    void resize(int width, int height);
    bool isOffscreen() const { return offscreen; }
    // Counts displays opened by this process: textures made for an older renderer are stale.
    uint64_t generation() const { return number; }

    SDL_Window* window() const { return sdlWindow; }
    SDL_Renderer* renderer() const { return sdlRenderer; }

private:
    static inline Display* open = nullptr;
    static inline uint64_t opened = 0;
    uint64_t number = 0;
    SDL_Window* sdlWindow = nullptr;
    SDL_Renderer* sdlRenderer = nullptr;
    bool offscreen = false;
};

} // namespace updraft
