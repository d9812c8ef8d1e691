#pragma once

#include "platform/core/Math.h"

#include <cstdint>
#include <string>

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
    // Size of the drawable area in pixels (follows window resizes).
    Vec2 pixelSize() const;
    // The colour drawn so far this frame at a pixel (origin at the lower-left corner, as
    // Input uses); read before present() for the frame's final picture.
    Color readPixel(int x, int y) const;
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
