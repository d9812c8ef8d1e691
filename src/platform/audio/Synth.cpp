/*
 * Makes sine and noise buffers and shapes them sample by sample at one fixed rate. Lengths in
 * seconds become sample counts through samplesFor, and the shapers change the buffer passed in, so
 * their order matters: mixing after normalise can raise the peak again.
 */
#include "Synth.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace updraft {
namespace {

constexpr float twoPi = 6.28318530718f;

// Negative times count as zero and fractions are dropped: 0.0001 s is 2.205 samples and gives 2.
size_t samplesFor(float seconds) { return static_cast<size_t>(std::max(0.0f, seconds) * Synth::rate); }

} // namespace

std::vector<float> Synth::tone(float frequency, float seconds, float endFrequency) {
    std::vector<float> out(samplesFor(seconds));
    float phase = 0;
    float glideTo = endFrequency > 0 ? endFrequency : frequency;
    for (size_t i = 0; i < out.size(); ++i) {
        // Runs from 0 at the first sample to 1 at the last; a single sample would divide by zero.
        float t = out.size() > 1 ? static_cast<float>(i) / static_cast<float>(out.size() - 1) : 0;
        out[i] = std::sin(phase);
        // The phase adds up the changing pitch, so a glide has no clicks.
        phase = std::fmod(phase + twoPi * (frequency + (glideTo - frequency) * t) / rate, twoPi);
    }
    return out;
}

std::vector<float> Synth::noise(float seconds, uint32_t seed) {
    std::vector<float> out(samplesFor(seconds));
    std::minstd_rand generator(seed);
    std::uniform_real_distribution<float> sample(-1.0f, 1.0f);
    for (float& s : out) s = sample(generator);
    return out;
}

void Synth::envelope(std::vector<float>& samples, float attackSeconds, float decaySeconds) {
    // At least one sample each, so neither division below can be by zero.
    float attack = std::max(1.0f, attackSeconds * rate), decay = std::max(1.0f, decaySeconds * rate);
    for (size_t i = 0; i < samples.size(); ++i) {
        auto at = static_cast<float>(i);
        float gain = at < attack ? at / attack : at - attack < decay ? std::exp(-4.6f * (at - attack) / decay) : 0.0f;
        samples[i] *= gain;
    }
}

void Synth::lowPass(std::vector<float>& samples, float cutoff) {
    // The share of the gap to the input closed at each sample: a 1000 Hz cutoff gives about 0.25.
    float k = 1 - std::exp(-twoPi * cutoff / rate);
    float y = 0;
    for (float& s : samples) s = y += k * (s - y);
}

void Synth::mix(std::vector<float>& samples, const std::vector<float>& other, float gain, float atSeconds) {
    size_t start = samplesFor(atSeconds);
    if (samples.size() < start + other.size()) samples.resize(start + other.size(), 0);
    for (size_t i = 0; i < other.size(); ++i) samples[start + i] += other[i] * gain;
}

void Synth::normalise(std::vector<float>& samples, float peak) {
    float loudest = 0;
    for (float s : samples) loudest = std::max(loudest, std::fabs(s));
    // An empty or silent buffer has no peak to scale by and stays as it is.
    if (loudest <= 0) return;
    for (float& s : samples) s *= peak / loudest;
}

} // namespace updraft
