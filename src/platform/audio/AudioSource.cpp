#include "AudioSource.h"

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSystem.h"

#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

namespace updraft {

void AudioSource::ChunkDeleter::operator()(Mix_Chunk* chunk) const { delete chunk; }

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
    // The source's own chunk (what Mix_QuickLoad_RAW would allocate at every play), pointing
    // into the clip's samples from `from` on; kept for the next plays.
    auto* bytes = reinterpret_cast<Uint8*>(const_cast<int16_t*>(pcm.data() + frame));
    if (!ownChunk) ownChunk.reset(new Mix_Chunk{});
    *ownChunk = Mix_Chunk{0, bytes, static_cast<Uint32>((pcm.size() - frame) * sizeof(int16_t)), MIX_MAX_VOLUME};
    chunk = ownChunk.get();
    channel = Mix_PlayChannel(-1, chunk, loopWhole ? -1 : 0);
    deviceLoops = loopWhole;
    applyVolume();
}

void AudioSource::stopDevice() {
    // The channel that still plays the chunk stops, and no other: a channel that finished it
    // may be playing another source's sound by now.
    if (chunk && channel >= 0 && Mix_GetChunk(channel) == chunk) Mix_HaltChannel(channel);
    chunk = nullptr;
    channel = -1;
    deviceLoops = false;
}

void AudioSource::applyVolume() {
    if (channel < 0 || !chunk || Mix_GetChunk(channel) != chunk) return;
    Mix_Volume(channel, static_cast<int>(std::lround(level * AudioListener::volume() * MIX_MAX_VOLUME)));
}

} // namespace updraft
