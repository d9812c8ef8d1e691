#include "App.h"

#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/FramePacing.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/PlayArea.h"
#include "platform/render/Display.h"
#include "platform/render/RenderSystem.h"
#include "platform/services/Services.h"

#include <SDL.h>

#ifdef __EMSCRIPTEN__
#include "platform/web/BrowserPage.h"
#include "platform/web/PageSounds.h"

#include <emscripten.h>
#endif

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace updraft {
namespace {

Key keyOf(SDL_Keycode code) {
    switch (code) {
    case SDLK_SPACE: return Key::Space;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return Key::Return;
    case SDLK_BACKSPACE: return Key::Backspace;
    case SDLK_DELETE: return Key::Delete;
    case SDLK_ESCAPE:
    case SDLK_AC_BACK: return Key::Escape;
    case SDLK_LEFT: return Key::Left;
    case SDLK_RIGHT: return Key::Right;
    case SDLK_HOME: return Key::Home;
    case SDLK_END: return Key::End;
    case SDLK_TAB: return Key::Tab;
    default: return Key::Other;
    }
}

// Screen pixels with the origin at the lower-left corner of the play area, in the renderer's
// pixels (a point on the letterbox lies outside the screen).
Vec2 toScreen(const Display& display, float windowX, float windowY) {
    int ww = 1, wh = 1;
    SDL_GetWindowSize(display.window(), &ww, &wh);
    Vec2 pixels = display.windowPixelSize();
    Rect area = display.playArea();
    float sx = pixels.x / static_cast<float>(ww), sy = pixels.y / static_cast<float>(wh);
    return {windowX * sx - area.x, pixels.y - windowY * sy};
}

std::optional<App::WindowChange> windowChangeOf(Uint8 windowEvent) {
    switch (windowEvent) {
    case SDL_WINDOWEVENT_FOCUS_GAINED: return App::WindowChange::FocusGained;
    case SDL_WINDOWEVENT_FOCUS_LOST: return App::WindowChange::FocusLost;
    case SDL_WINDOWEVENT_MINIMIZED: return App::WindowChange::Minimised;
    case SDL_WINDOWEVENT_RESTORED: return App::WindowChange::Restored;
    case SDL_WINDOWEVENT_HIDDEN: return App::WindowChange::Hidden;
    case SDL_WINDOWEVENT_SHOWN: return App::WindowChange::Shown;
    default: return std::nullopt;
    }
}

void pumpEvents(Engine& engine, const Display& display) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT: engine.requestQuit(); break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
                Input::push(
                    {e.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Type::PointerDown : InputEvent::Type::PointerUp,
                     PointerSource::Mouse,
                     toScreen(display, static_cast<float>(e.button.x), static_cast<float>(e.button.y))});
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID)
                Input::push({InputEvent::Type::PointerMove, PointerSource::Mouse,
                             toScreen(display, static_cast<float>(e.motion.x), static_cast<float>(e.motion.y))});
            break;
        case SDL_MOUSEWHEEL: {
            InputEvent wheel{InputEvent::Type::Wheel};
            wheel.wheel = e.wheel.preciseY;
            Input::push(wheel);
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            // The first finger down is the primary pointer until it lifts.
            static SDL_FingerID primary = -1;
            Vec2 pixels = display.windowPixelSize();
            Vec2 at{e.tfinger.x * pixels.x - display.playArea().x, (1.0f - e.tfinger.y) * pixels.y};
            if (e.type == SDL_FINGERDOWN && primary == -1) {
                primary = e.tfinger.fingerId;
                Input::push({InputEvent::Type::PointerDown, PointerSource::Touch, at});
            } else if (e.tfinger.fingerId == primary) {
                if (e.type == SDL_FINGERUP) primary = -1;
                Input::push({e.type == SDL_FINGERUP ? InputEvent::Type::PointerUp : InputEvent::Type::PointerMove,
                             PointerSource::Touch, at});
            }
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (e.key.repeat) {
                if (e.type == SDL_KEYDOWN && e.key.keysym.sym != SDLK_SPACE) {
                    InputEvent key{InputEvent::Type::KeyDown};
                    key.key = keyOf(e.key.keysym.sym);
                    Input::push(key);
                }
                break;
            }
            if (e.key.keysym.sym == SDLK_SPACE)
                Input::push({e.type == SDL_KEYDOWN ? InputEvent::Type::PointerDown : InputEvent::Type::PointerUp,
                             PointerSource::SpaceBar, Input::pointerPosition()});
            if (e.type == SDL_KEYDOWN) {
                InputEvent key{InputEvent::Type::KeyDown};
                key.key = keyOf(e.key.keysym.sym);
                Input::push(key);
            }
            break;
        case SDL_TEXTINPUT: {
            InputEvent text{InputEvent::Type::Text};
            text.text = e.text.text;
            Input::push(text);
            break;
        }
        case SDL_WINDOWEVENT:
            if (std::optional<App::WindowChange> change = windowChangeOf(e.window.event))
                App::reportWindowChange(engine, *change);
            break;
        case SDL_APP_WILLENTERBACKGROUND: engine.postApplicationPause(true); break;
        case SDL_APP_DIDENTERFOREGROUND: engine.postApplicationPause(false); break;
        default: break;
        }
    }
    Input::setScreenSize(display.pixelSize());
}

// "frame logic: median 0.1540 ms, mean 0.1562 ms over 5774 frames" (the first 120 frames, the
// start, left out); the web build's page reports the same figures.
std::string logicSummary(const std::vector<double>& perFrame) {
    constexpr size_t startFrames = 120;
    if (perFrame.size() <= startFrames) return "frame logic: too few frames to tell";
    std::vector<double> figures(perFrame.begin() + startFrames, perFrame.end());
    double total = 0;
    for (double ms : figures) total += ms;
    std::nth_element(figures.begin(), figures.begin() + static_cast<std::ptrdiff_t>(figures.size() / 2), figures.end());
    char line[128];
    std::snprintf(line, sizeof line, "frame logic: median %.4f ms, mean %.4f ms over %zu frames",
                  figures[figures.size() / 2], total / static_cast<double>(figures.size()), figures.size());
    return line;
}

} // namespace

App::App(Options opts) : options(std::move(opts)) {}

void App::reportWindowChange(Engine& engine, WindowChange change) {
    switch (change) {
    case WindowChange::FocusGained: engine.postApplicationFocus(true); break;
    case WindowChange::FocusLost: engine.postApplicationFocus(false); break;
    // A minimised window, or a hidden page on the web, is out of the player's sight.
    case WindowChange::Minimised:
    case WindowChange::Hidden: engine.postApplicationPause(true); break;
    case WindowChange::Restored:
    case WindowChange::Shown: engine.postApplicationPause(false); break;
    }
}

bool App::isPictured(const Options& options, int64_t frameNumber) {
    if (!options.screenshot.empty() && frameNumber == options.frames) return true;
    return std::any_of(options.screenshots.begin(), options.screenshots.end(),
                       [frameNumber](const Options::Screenshot& shot) { return shot.frame == frameNumber; });
}

// One running game: everything a frame needs, kept between frames (on the web the browser
// calls each frame, long after run() has returned to it).
struct App::Running {
    // A copy: on the web the App that made it is gone with main's stack once the browser runs
    // the frames.
    const Options options;
    std::function<void(Engine&)> afterFrame;
    std::unique_ptr<Display> display;
    Engine engine;
    RenderSystem& renderer = engine.ownedSystem<RenderSystem>();
    Uint64 frequency = SDL_GetPerformanceFrequency();
    Uint64 last = 0;
    Uint64 start = 0;
    int64_t frame = 0;
    int status = 0;
    // What each frame cost outside rendering, for the summary a run ends with (--verbose).
    static constexpr size_t maxLogicFigures = 100000;
    std::vector<double> logicMs;
#ifdef __EMSCRIPTEN__
    bool fixedStep = pageWantsFixedStep();
#endif

    Running(Options opts, std::function<void(Engine&)> after, std::unique_ptr<Display> opened)
        : options(std::move(opts)), afterFrame(std::move(after)), display(std::move(opened)) {}

    // Runs one frame; false once the game is over (status tells how it ended).
    bool step() {
        if (options.frames >= 0 && frame >= options.frames) return false;
        double delta = frameSeconds;
        if (!options.headless) {
            pumpEvents(engine, *display);
            Uint64 now = SDL_GetPerformanceCounter();
            delta = static_cast<double>(now - last) / static_cast<double>(frequency);
            last = now;
#ifdef __EMSCRIPTEN__
            if (fixedStep) delta = frameSeconds;
#endif
        }
        // Headless, a frame is drawn only to be pictured: the software renderer is slow.
        if (options.headless) renderer.setDrawing(isPictured(options, frame + 1));
        engine.frame(delta);
        if (frame == 0) logLine("first frame done"); // the start-up benchmark waits for this line
        if (logicMs.size() < maxLogicFigures) logicMs.push_back(engine.lastFrameLogicSeconds() * 1000.0);
#ifdef __EMSCRIPTEN__
        reportFrameToPage(frame, engine.lastFrameLogicSeconds() * 1000.0);
#endif
        // Read back after every system has drawn and before the picture is presented.
        if (!options.screenshot.empty() && frame == options.frames - 1 &&
            !RenderSystem::saveScreenshot(options.screenshot))
            return finish(1);
        for (const Options::Screenshot& shot : options.screenshots)
            if (shot.frame == frame + 1 && !RenderSystem::saveScreenshot(shot.file)) return finish(1);
        if (display) display->present();
        if (afterFrame) afterFrame(engine);
        ++frame;
        if (engine.quitRequested()) return false;
        if (options.headless && options.realtime) {
            // The fixed step keeps to the clock: frame n ends no earlier than n/60 s after the start.
            Uint64 due =
                start + static_cast<Uint64>(static_cast<double>(frame) * frameSeconds * static_cast<double>(frequency));
            while (SDL_GetPerformanceCounter() < due) SDL_Delay(1);
        }
#ifndef __EMSCRIPTEN__ // the browser calls each frame on its own display refresh
        if (!options.headless) holdFrameRate();
#endif
        return true;
    }

    bool finish(int code) {
        status = code;
        return false;
    }

    // Hold the target frame rate (the boot asks for 60): sleep most of what is left, then
    // yield the rest.
    void holdFrameRate() const {
        int rate = FramePacing::targetFrameRate();
        Uint64 targetTicks = rate > 0 ? frequency / static_cast<Uint64>(rate) : 0;
        Uint64 spent = SDL_GetPerformanceCounter() - last;
        if (spent < targetTicks) {
            auto remainingMs = static_cast<Uint32>((targetTicks - spent) * 1000 / frequency);
            if (remainingMs > 1) SDL_Delay(remainingMs - 1);
            while (SDL_GetPerformanceCounter() - last < targetTicks) SDL_Delay(0);
        }
    }
};

int App::run(const std::function<void(Engine&)>& afterFrame) {
    // Headless runs never open the real sound device: without one, SDL's device thread would
    // hold up the first sound for a tenth of a second.
    if (options.headless) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    std::unique_ptr<Display> display;
    if (!options.headless || options.draw) {
        Display::Options displayOptions;
        displayOptions.width = options.width;
        displayOptions.height = options.height;
        displayOptions.offscreen = options.headless;
        try {
            display = std::make_unique<Display>(displayOptions);
        } catch (const std::exception& e) {
            logError(e.what());
            return 1;
        }
    }
#ifdef __EMSCRIPTEN__
    makeSoundsInPage();
#endif
    auto running = std::make_unique<Running>(options, afterFrame, std::move(display));
    Engine& engine = running->engine;
    engine.ownedSystem<Services>(); // chosen from the settings, before any scene asks
    // A window's sound device opens before the first scene rather than at the first sound,
    // which comes in the middle of the game (the menu's music): opening it takes tens of
    // milliseconds in a browser, a frame's worth and more.
    if (!options.headless) engine.ownedSystem<AudioSystem>();
    Rect area = PlayArea::of({static_cast<float>(options.width), static_cast<float>(options.height)});
    Input::setScreenSize(running->display ? running->display->pixelSize() : Vec2{area.width, area.height});
    try {
        if (beforeFirstScene) beforeFirstScene();
        engine.loadFirstScene(options.firstScene);
    } catch (const std::exception& e) {
        logError(e.what());
        return 1;
    }
    running->last = running->start = SDL_GetPerformanceCounter();
#ifdef __EMSCRIPTEN__
    if (!options.headless) {
        runInBrowser(std::move(running));
        return 0;
    }
#endif
    while (running->step()) {
    }
    logDebug(logicSummary(running->logicMs));
    return running->status;
}

#ifdef __EMSCRIPTEN__
void App::runInBrowser(std::unique_ptr<Running> running) {
    // The game outlives run(): main returns to the browser, which calls a frame per display
    // refresh until the game asks to quit.
    static std::unique_ptr<Running> game;
    static bool looping = true;
    game = std::move(running);
    browserLoopStarting();
    // A hidden page steps nothing and plays no sound. Its frames would not be seen, and the
    // game's clocks, real time included, must not run while the player is away: the first
    // frame back counts from the moment the page shows again. The game hears of the pause
    // through its window's events once it runs again.
    followPageVisibility([](bool hidden) {
        if (!looping) return;
        holdPageSound(hidden);
        if (hidden) {
            emscripten_pause_main_loop();
            return;
        }
        game->last = SDL_GetPerformanceCounter();
        emscripten_resume_main_loop();
    });
    emscripten_set_main_loop(
        [] {
            if (game->step()) return;
            // The engine stays as it is: its threads' file calls are served by this thread,
            // which must not wait to join them. What it wrote is already on its way to
            // IndexedDB; the page keeps the rest.
            emscripten_cancel_main_loop();
            looping = false;
            logDebug(logicSummary(game->logicMs));
            browserGameEnded(game->status);
        },
        0, false);
    // Each frame waits for the display's refresh (the renderer asks for it too, FramePacing).
    emscripten_set_main_loop_timing(EM_TIMING_RAF, 1);
}
#endif

} // namespace updraft
