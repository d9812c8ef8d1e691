#include "FramePacing.h"

#include "platform/core/Log.h"
#include "platform/render/Display.h"

#include <SDL.h>

#include <string>

namespace updraft {

void FramePacing::setTargetFrameRate(int framesPerSecond) { frameRate = framesPerSecond; }

void FramePacing::setVSync(bool on) {
    vSyncOn = on;
    applyToDisplay();
}

void FramePacing::applyToDisplay() {
    Display* display = Display::current();
    if (!display || !display->renderer()) return;
#ifdef __EMSCRIPTEN__
    // The browser runs the frames: with the display's refresh, or, without vertical sync, on
    // timers as fast as they fire, stepping the game more often than the page can paint it
    // while starving the painting of time. Without vertical sync is meant as no cap below
    // the display's rate, and the display's refresh is that.
    const bool sync = true;
#else
    const bool sync = vSyncOn;
#endif
    if (SDL_RenderSetVSync(display->renderer(), sync ? 1 : 0) != 0)
        logDebug(std::string("vertical sync not changed: ") + SDL_GetError());
}

} // namespace updraft
