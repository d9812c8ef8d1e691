#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace updraft {

class Engine;

// Runs the engine: a window at 60 frames per second, or headless with a fixed delta of
// 1/60 s as fast as the machine goes (no window, no audio device).
class App {
public:
    struct Options {
        bool headless = false;
        int64_t frames = -1; // stop after this many frames; -1: until quit
        std::string firstScene = "Boot";
        int width = 540;
        int height = 960;
        bool draw = true;       // headless: open an offscreen display anyway (screenshots)
        bool realtime = false;  // headless: each frame of 1/60 s also waits for the clock (scripted
                                // runs against a real server, whose answers take real time)
        std::string screenshot; // write a PNG of the last frame (needs frames) to this file
        // PNGs written during the run: the picture of frame `frame` (counted from 1) to `file`.
        struct Screenshot {
            int64_t frame;
            std::string file;
        };
        std::vector<Screenshot> screenshots;
    };

    static constexpr double frameSeconds = 1.0 / 60.0;

    explicit App(Options options);
    // Builds the first scene and runs frames until the frame count is reached, the window is
    // closed or the game asks to quit. `afterFrame` (optional) runs after every frame.
    int run(const std::function<void(Engine&)>& afterFrame = {});
    // Runs once the engine exists, before the first scene loads (objects made here survive it).
    std::function<void()> beforeFirstScene;
    // What the window (on the web: the page) reports of the player's attention.
    enum class WindowChange { FocusGained, FocusLost, Minimised, Restored, Hidden, Shown };
    // Tells the engine's components: focus lost or gained, out of sight (minimised, a hidden
    // page) or back in it.
    static void reportWindowChange(Engine& engine, WindowChange change);

private:
    struct Running;
#ifdef __EMSCRIPTEN__
    static void runInBrowser(std::unique_ptr<Running> running);
#endif

    // Will frame `frameNumber` (from 1) be written to a picture?
    static bool isPictured(const Options& options, int64_t frameNumber);

    Options options;
};

} // namespace updraft
