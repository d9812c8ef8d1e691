/*
 * Brings sounds from WAV files or generated float samples into the one clip format. load looks in
 * its map first and goes through fromFile only for a name it has not decoded yet; fromFile copies
 * or converts through SDL, while fromSamples resamples by itself. Both end in the constructor,
 * which takes the samples as they are, so conversion must be finished by then.
 */
#include "AudioClip.h"

#include "platform/render/Assets.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <stdexcept>

namespace updraft {

AudioClip::AudioClip(std::vector<int16_t> interleaved, std::string name)
    : pcm(std::move(interleaved)), clipName(std::move(name)) {}

float AudioClip::length() const { return static_cast<float>(pcm.size() / channels) / static_cast<float>(sampleRate); }

std::shared_ptr<AudioClip> AudioClip::fromFile(const std::filesystem::path& file) {
    SDL_AudioSpec loaded;
    Uint8* buffer = nullptr;
    Uint32 bytes = 0;
    if (!SDL_LoadWAV(file.string().c_str(), &loaded, &buffer, &bytes))
        throw std::runtime_error("cannot decode sound \"" + file.string() + "\": " + SDL_GetError());
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, loaded.format, loaded.channels, loaded.freq, AUDIO_S16SYS, channels, sampleRate) < 0) {
        // SDL allocated the buffer, so it is given back through SDL before the exception leaves.
        SDL_FreeWAV(buffer);
        throw std::runtime_error("cannot convert sound \"" + file.string() + "\": " + SDL_GetError());
    }
    if (!cvt.needed) {
        // Already in the clip format, as the game's own sounds are: one copy straight out.
        std::vector<int16_t> pcm(bytes / sizeof(int16_t));
        std::memcpy(pcm.data(), buffer, pcm.size() * sizeof(int16_t));
        SDL_FreeWAV(buffer);
        return std::make_shared<AudioClip>(std::move(pcm), file.stem().string());
    }
    // SDL converts in place and may need more room than the input takes, hence len_mult; the size
    // of the result is read from len_cvt afterwards.
    std::vector<Uint8> work(static_cast<size_t>(bytes) * static_cast<size_t>(std::max(1, cvt.len_mult)));
    std::memcpy(work.data(), buffer, bytes);
    SDL_FreeWAV(buffer);
    cvt.buf = work.data();
    cvt.len = static_cast<int>(bytes);
    if (SDL_ConvertAudio(&cvt) < 0)
        throw std::runtime_error("cannot convert sound \"" + file.string() + "\": " + SDL_GetError());
    std::vector<int16_t> pcm(static_cast<size_t>(cvt.len_cvt) / sizeof(int16_t));
    std::memcpy(pcm.data(), work.data(), pcm.size() * sizeof(int16_t));
    return std::make_shared<AudioClip>(std::move(pcm), file.stem().string());
}

std::shared_ptr<AudioClip> AudioClip::fromSamples(const std::vector<float>& mono, int rate, std::string name) {
    // Linear resampling to the clip rate is plenty for the short effects made in code.
    size_t frames = rate > 0 ? static_cast<size_t>(static_cast<double>(mono.size()) * sampleRate / rate) : 0;
    std::vector<int16_t> pcm(frames);
    for (size_t i = 0; i < frames; ++i) {
        // Position in the source: from 22050 Hz, frame 3 lies at 1.5, halfway between samples 1
        // and 2.
        double at = static_cast<double>(i) * rate / sampleRate;
        auto k = static_cast<size_t>(at);
        // Beyond the last sample both reads stay on it. Empty input gives zero frames, so size() -
        // 1 is not evaluated then.
        float a = mono[std::min(k, mono.size() - 1)], b = mono[std::min(k + 1, mono.size() - 1)];
        // Clamped before scaling, so the rounded value stays within -32767 to 32767 and fits 16
        // bits.
        float v = std::clamp(a + (b - a) * static_cast<float>(at - static_cast<double>(k)), -1.0f, 1.0f);
        pcm[i] = static_cast<int16_t>(std::lround(v * 32767.0f));
    }
    return std::make_shared<AudioClip>(std::move(pcm), std::move(name));
}

std::shared_ptr<AudioClip> AudioClip::load(std::string_view assetName) {
    static std::map<std::string, std::shared_ptr<AudioClip>, std::less<>> clips;
    auto it = clips.find(assetName);
    if (it != clips.end()) return it->second;
    // A failed decode throws before anything is stored, so the next call tries the file again.
    auto clip = fromFile(Assets::path(assetName));
    clips.emplace(std::string(assetName), clip);
    return clip;
}

} // namespace updraft
