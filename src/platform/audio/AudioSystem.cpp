#include "AudioSystem.h"

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/QuietStandardError.h"
#include "platform/core/Time.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <string>

namespace updraft {
namespace {

constexpr int mixChannels = 32;

} // namespace

AudioSystem::AudioSystem() {
    std::string missing;
    {
        QuietStandardError quiet("sound device search");
        // No format changes allowed: SDL converts to whatever the hardware takes, so the mixer
        // runs in the clips' own format (mono) and plays them as they are.
        constexpr int noChanges = 0;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            missing = SDL_GetError();
        } else if (Mix_OpenAudioDevice(AudioClip::sampleRate, AUDIO_S16SYS, AudioClip::channels, 1024, nullptr,
                                       noChanges) != 0) {
            missing = Mix_GetError();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
    }
    if (!missing.empty()) {
        logWarning("no sound device (" + missing + "); the game plays without sound");
        return;
    }
    int rate = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&rate, &format, &channels);
    if (rate != AudioClip::sampleRate || format != AUDIO_S16SYS || channels != AudioClip::channels) {
        // Clips are handed to the mixer as they are; a device in another format would play them wrongly.
        logLine("sound device format differs from the clips'; playing silently");
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    Mix_AllocateChannels(mixChannels);
    deviceOpen = true;
}

AudioSystem::~AudioSystem() {
    for (AudioSource* source : std::vector<AudioSource*>(playing)) {
        source->stopDevice();
        source->system = nullptr;
    }
    playing.clear();
    if (deviceOpen) {
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

AudioSystem& AudioSystem::get() { return Engine::current().ownedSystem<AudioSystem>(); }

void AudioSystem::add(AudioSource& source) {
    if (std::find(playing.begin(), playing.end(), &source) == playing.end()) playing.push_back(&source);
}

void AudioSystem::remove(AudioSource& source) { std::erase(playing, &source); }

void AudioSystem::beginFrame() {
    auto seconds = static_cast<float>(Time::unscaledDeltaTime());
    // A copy: a clip that ends leaves `playing`. Kept across frames, so that it allocates nothing.
    advancing.assign(playing.begin(), playing.end());
    for (AudioSource* source : advancing) source->advance(seconds);
}

void AudioSystem::refreshVolumes() {
    for (AudioSource* source : playing) source->applyVolume();
}

} // namespace updraft
