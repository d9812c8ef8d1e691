/*
 * Stores the clamped volume and rescales the playing sources if an engine exists.
 */
#include "AudioListener.h"

#include "platform/audio/AudioSystem.h"

#include <algorithm>

namespace updraft {

void AudioListener::setVolume(float value) {
    level = std::clamp(value, 0.0f, 1.0f);
    if (Engine::exists()) AudioSystem::get().refreshVolumes();
}

} // namespace updraft
