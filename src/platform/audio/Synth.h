#pragma once

#include <cstdint>
#include <vector>

namespace updraft {

// Building blocks for sounds made in code: mono samples from -1 to 1 at Synth::rate, handed
// to AudioClip::fromSamples. Every function returns a fresh buffer; mix() and shapers work in
// place so that a sound reads as its recipe:
//   auto chime = Synth::tone(1320, 0.4f);
//   Synth::envelope(chime, 0.005f, 0.35f);
//   auto clip = AudioClip::fromSamples(chime, Synth::rate, "chime");
class Synth {
public:
    static constexpr int rate = 22050;

    // A sine wave; with endFrequency the pitch glides there over the sound.
    static std::vector<float> tone(float frequency, float seconds, float endFrequency = 0);
    // White noise from a seeded generator (the same seed gives the same sound).
    static std::vector<float> noise(float seconds, uint32_t seed = 1);
    // Rises linearly over attackSeconds, then falls exponentially to about 1% by the end of
    // decaySeconds; silent after that.
    static void envelope(std::vector<float>& samples, float attackSeconds, float decaySeconds);
    // A one-pole low-pass filter: softens noise into a breath (cutoff in Hz).
    static void lowPass(std::vector<float>& samples, float cutoff);
    // Adds `other` times `gain` into `samples` from `atSeconds` on, growing samples if needed.
    static void mix(std::vector<float>& samples, const std::vector<float>& other, float gain = 1, float atSeconds = 0);
    // Scales so that the loudest sample reaches `peak`.
    static void normalise(std::vector<float>& samples, float peak = 0.8f);
};

} // namespace updraft
