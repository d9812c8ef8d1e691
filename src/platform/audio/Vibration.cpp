#include "Vibration.h"

#include <SDL.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace updraft {
namespace {

std::function<void()>& backend() {
    static std::function<void()> custom;
    return custom;
}

#ifndef __EMSCRIPTEN__
// The first haptic device, opened once; null when there is none.
SDL_Haptic* haptic() {
    static SDL_Haptic* device = [] {
        SDL_Haptic* opened = nullptr;
        if (SDL_InitSubSystem(SDL_INIT_HAPTIC) == 0 && SDL_NumHaptics() > 0) {
            opened = SDL_HapticOpen(0);
            if (opened && SDL_HapticRumbleInit(opened) != 0) {
                SDL_HapticClose(opened);
                opened = nullptr;
            }
        }
        return opened;
    }();
    return device;
}

constexpr float strength = 0.75f;
#endif
constexpr Uint32 buzzMs = 400; // about a phone's default buzz

} // namespace

void Vibration::vibrate() {
    ++buzzes;
    if (backend()) {
        backend()();
        return;
    }
#ifdef __EMSCRIPTEN__
    // Phones' browsers buzz through the page (those that cannot ignore it).
    EM_ASM(
        {
            if (navigator.vibrate) navigator.vibrate($0);
        },
        buzzMs);
#else
    if (SDL_Haptic* device = haptic()) SDL_HapticRumblePlay(device, strength, buzzMs);
#endif
}

void Vibration::setBackend(std::function<void()> custom) {
    backend() = std::move(custom);
    buzzes = 0;
}

} // namespace updraft
