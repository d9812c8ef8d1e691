/*
 * Keeps the pacing settings in static fields and hands the sync choice to SDL; while no display or
 * renderer exists, the choice is only stored until applyToDisplay runs again.
 */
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
    if (SDL_RenderSetVSync(display->renderer(), vSyncOn ? 1 : 0) != 0)
        logDebug(std::string("vertical sync not changed: ") + SDL_GetError());
}

} // namespace updraft
