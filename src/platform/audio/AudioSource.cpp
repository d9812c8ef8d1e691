#include "AudioSource.h"

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSystem.h"

#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

namespace updraft {

AudioSource::~AudioSource() {
    stopDevice();
    if (system) system->remove(*this);
}

void AudioSource::setClip(std::shared_ptr<AudioClip> clip) {
    stop();
    sound = std::move(clip);
}

void AudioSource::setVolume(float value) {
    level = std::clamp(value, 0.0f, 1.0f);
    applyVolume();
}

void AudioSource::awake() {
    if (playOnAwake) play();
}

void AudioSource::onDisable() { stop(); }

void AudioSource::play() {
    if (!sound) return;
    stopDevice();
    position = startPosition < sound->length() ? startPosition : 0;
    if (!system) system = &AudioSystem::get();
    playing = true;
    system->add(*this);
    startDevice(position, looping && position <= 0);
}

void AudioSource::stop() {
    stopDevice();
    playing = false;
    position = startPosition = 0;
    if (system) system->remove(*this);
}

void AudioSource::setTime(float seconds) {
    position = std::max(0.0f, sound ? std::min(seconds, sound->length()) : seconds);
    startPosition = position;
    if (playing) {
        stopDevice();
        startDevice(position, false);
    }
}

void AudioSource::advance(float realSeconds) {
    if (!playing || !sound) return;
    float length = sound->length();
    position += realSeconds;
    if (position < length) return;
    if (!looping || length <= 0) {
        stop();
        return;
    }
    position = std::fmod(position, length);
    // A loop that began part-way through now runs whole on the device.
    if (!deviceLoops) {
        stopDevice();
        startDevice(0, true);
    }
}

void AudioSource::startDevice(float from, bool loopWhole) {
    if (!system || !system->hasDevice()) return;
    const auto& pcm = sound->samples();
    size_t frame = static_cast<size_t>(from * static_cast<float>(AudioClip::sampleRate)) * AudioClip::channels;
    if (frame >= pcm.size()) return;
    // A chunk of our own for every play: it points into the clip's samples from `from` on.
    auto* bytes = reinterpret_cast<Uint8*>(const_cast<int16_t*>(pcm.data() + frame));
    chunk = Mix_QuickLoad_RAW(bytes, static_cast<Uint32>((pcm.size() - frame) * sizeof(int16_t)));
    if (!chunk) return;
    channel = Mix_PlayChannel(-1, chunk, loopWhole ? -1 : 0);
    deviceLoops = loopWhole;
    applyVolume();
}

void AudioSource::stopDevice() {
    // Freeing the chunk halts whichever channel still plays it, and no other.
    if (chunk) Mix_FreeChunk(chunk);
    chunk = nullptr;
    channel = -1;
    deviceLoops = false;
}

void AudioSource::applyVolume() {
    if (channel < 0 || !chunk || Mix_GetChunk(channel) != chunk) return;
    Mix_Volume(channel, static_cast<int>(std::lround(level * AudioListener::volume() * MIX_MAX_VOLUME)));
}

} // namespace updraft
