#include "Vibration.h"

#include <SDL.h>

namespace updraft {
namespace {

std::function<void()>& backend() {
    static std::function<void()> custom;
    return custom;
}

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
constexpr Uint32 buzzMs = 400; // about a phone's default buzz

} // namespace

void Vibration::vibrate() {
    ++buzzes;
    if (backend()) {
        backend()();
        return;
    }
    if (SDL_Haptic* device = haptic()) SDL_HapticRumblePlay(device, strength, buzzMs);
}

void Vibration::setBackend(std::function<void()> custom) {
    backend() = std::move(custom);
    buzzes = 0;
}

} // namespace updraft
