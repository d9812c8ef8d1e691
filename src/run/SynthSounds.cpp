#include "SynthSounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace updraft {
namespace {

constexpr int rate = SynthSounds::rate;
constexpr double twoPi = 6.283185307179586;

size_t samplesFor(double seconds) { return static_cast<size_t>(std::lround(std::max(0.0, seconds) * rate)); }

double midiHz(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

// Deterministic white noise: the same seed gives the same burst on every machine.
std::vector<float> noise(size_t count, uint32_t seed) {
    std::vector<float> out(count);
    uint32_t state = seed ? seed : 1;
    for (float& s : out) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        s = static_cast<float>(state) / 2147483648.0f - 1.0f;
    }
    return out;
}

void lowPass(std::vector<float>& samples, double cutoff) {
    auto k = static_cast<float>(1 - std::exp(-twoPi * cutoff / rate));
    float y = 0;
    for (float& s : samples) s = y += k * (s - y);
}

void highPass(std::vector<float>& samples, double cutoff) {
    std::vector<float> low = samples;
    lowPass(low, cutoff);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] -= low[i];
}

void normalise(std::vector<float>& samples, float peak) {
    float loudest = 0;
    for (float s : samples) loudest = std::max(loudest, std::fabs(s));
    if (loudest <= 0) return;
    for (float& s : samples) s *= peak / loudest;
}

// Adds `hit` times `gain` into `out` from sample `at`, wrapping past the end to the start so
// that a note ringing over the end of a loop carries on at its beginning.
void stamp(std::vector<float>& out, size_t at, const std::vector<float>& hit, float gain) {
    const size_t n = out.size();
    at %= n;
    for (float s : hit) {
        out[at] += s * gain;
        if (++at == n) at = 0;
    }
}

// One note of a tone voice. Plucks (sustain 0) ring out exponentially and reach silence
// exactly at the end of the release; pads hold after the attack and fade on a smooth curve.
struct Note {
    double frequency = 440;
    float gain = 0.1f;
    double attack = 0.005;
    double sustain = 0;
    double release = 0.5;
    float second = 0;       // share of the second harmonic: brighter
    float third = 0;        // share of the third harmonic, subtracted: a softer, rounder tone
    double detuneCents = 0; // a second voice this much sharp: a slow chorus
};

// Adds one voice of a note's tone into `wave` at `share` of full level. Four phasors (cos,
// sin), a sample apart and each turned four samples at a time: no sine call per sample, and
// four independent chains of sums instead of one that every sample waits on.
void addVoice(std::vector<float>& wave, double hz, const Note& note, float share) {
    constexpr size_t lanes = 4;
    const double w = twoPi * hz / rate;
    float x[lanes], y[lanes];
    for (size_t k = 0; k < lanes; ++k) {
        x[k] = static_cast<float>(std::cos(static_cast<double>(k) * w));
        y[k] = static_cast<float>(std::sin(static_cast<double>(k) * w));
    }
    const auto c = static_cast<float>(std::cos(lanes * w)), s = static_cast<float>(std::sin(lanes * w));
    // Local copies: the compiler cannot tell that stores into the wave leave the note alone.
    const float second = 2 * note.second * share, third = note.third * share;
    for (size_t i = 0; i + lanes <= wave.size(); i += lanes) {
        float* block = wave.data() + i;
        for (size_t k = 0; k < lanes; ++k) {
            const float cosine = x[k], sine = y[k];
            block[k] += share * sine + second * cosine * sine - third * (3 * sine - 4 * sine * sine * sine);
            x[k] = cosine * c - sine * s;
            y[k] = cosine * s + sine * c;
        }
        // Now and then pull the phasors back onto the unit circle, against rounding drift.
        if (i % 512 == 0) {
            for (size_t k = 0; k < lanes; ++k) {
                const float g = (3 - (x[k] * x[k] + y[k] * y[k])) / 2;
                x[k] *= g;
                y[k] *= g;
            }
        }
    }
}

// Adds `note` into the loop `out` from `atSeconds`, wrapping.
void addNote(std::vector<float>& out, double atSeconds, const Note& note) {
    const size_t n = out.size();
    const size_t attack = std::max<size_t>(1, samplesFor(note.attack));
    const size_t sustainEnd = attack + samplesFor(note.sustain);
    const size_t release = std::max<size_t>(1, samplesFor(note.release));
    const size_t total = sustainEnd + release;
    std::vector<float> wave((total + 3) / 4 * 4);
    if (note.detuneCents != 0) {
        addVoice(wave, note.frequency, note, 0.5f);
        addVoice(wave, note.frequency * std::pow(2.0, note.detuneCents / 1200.0), note, 0.5f);
    } else {
        addVoice(wave, note.frequency, note, 1);
    }
    const bool ring = note.sustain <= 0;
    const double ringStep = std::exp(-4.6 / static_cast<double>(release));
    double ringLevel = 1;
    size_t at = samplesFor(atSeconds) % n;
    for (size_t i = 0; i < total; ++i) {
        double env;
        if (i < attack) {
            env = static_cast<double>(i) / static_cast<double>(attack);
        } else if (i < sustainEnd) {
            env = 1;
        } else if (ring) {
            env = (ringLevel - 0.01) / 0.99;
            ringLevel *= ringStep;
        } else {
            const double r = static_cast<double>(i - sustainEnd) / static_cast<double>(release);
            env = 1 - r * r * (3 - 2 * r);
        }
        out[at] += static_cast<float>(note.gain * env) * wave[i];
        if (++at == n) at = 0;
    }
}

// A one-shot tone whose pitch glides from `from` to `to` Hz and rings out over `seconds`.
std::vector<float> glide(double from, double to, double seconds, double attackSeconds) {
    std::vector<float> out(samplesFor(seconds));
    const size_t attack = std::max<size_t>(1, samplesFor(attackSeconds));
    const double ringStep = std::exp(-4.6 / static_cast<double>(out.size() - attack));
    double phase = 0, ringLevel = 1;
    for (size_t i = 0; i < out.size(); ++i) {
        double t = static_cast<double>(i) / static_cast<double>(out.size());
        double env = i < attack ? static_cast<double>(i) / static_cast<double>(attack) : (ringLevel - 0.01) / 0.99;
        if (i >= attack) ringLevel *= ringStep;
        out[i] = static_cast<float>(env * std::sin(phase));
        // An exponential glide sounds even to the ear; the phase adds up the changing pitch.
        phase = std::fmod(phase + twoPi * from * std::pow(to / from, t) / rate, twoPi);
    }
    return out;
}

// Noise shaped by a fast rise and an exponential fall to silence at `seconds`.
std::vector<float> burst(double seconds, uint32_t seed, double lowPassHz, double highPassHz) {
    std::vector<float> out = noise(samplesFor(seconds), seed);
    lowPass(out, lowPassHz);
    if (highPassHz > 0) highPass(out, highPassHz);
    const size_t attack = samplesFor(0.002);
    const double ringStep = std::exp(-4.6 / static_cast<double>(out.size()));
    double level = 1;
    for (size_t i = 0; i < out.size(); ++i) {
        double env = (level - 0.01) / 0.99;
        if (i < attack) env *= static_cast<double>(i) / static_cast<double>(attack);
        out[i] = static_cast<float>(out[i] * env);
        level *= ringStep;
    }
    return out;
}

// A feedback echo around a loop: the echoes of the end sound at the start. Two turns let the
// repeats that cross the seam settle.
void loopEcho(std::vector<float>& samples, double delaySeconds, float feedback) {
    const size_t n = samples.size(), delay = samplesFor(delaySeconds) % n;
    const std::vector<float> dry = samples;
    for (int turn = 0; turn < 2; ++turn) {
        for (size_t i = 0; i < n; ++i) samples[i] = dry[i] + feedback * samples[i >= delay ? i - delay : i + n - delay];
    }
}

// Ducks the level at every beat and lets it swell back: the pulse of the run's track.
void pump(std::vector<float>& samples, size_t beatSamples, float depth, double recoverSeconds) {
    const double step = std::exp(-1.0 / (recoverSeconds * rate));
    double duck = 1;
    for (size_t i = 0; i < samples.size(); ++i) {
        if (i % beatSamples == 0) duck = 1;
        samples[i] *= static_cast<float>(1 - depth * duck);
        duck *= step;
    }
}

// Turns a seamless loop so that its quietest zero crossing within `searchSamples` of
// `startSample` lands there, where it begins to play: starting it then makes no click. The
// join itself stays inside the loop, as smooth as before.
void crossZeroAt(std::vector<float>& loop, size_t startSample, size_t searchSamples) {
    const size_t n = loop.size();
    auto wrap = [n](size_t i) { return i % n; };
    size_t best = startSample;
    float quietest = 2;
    const size_t reach = std::min(searchSamples, n / 2);
    for (size_t i = startSample + n - reach; i <= startSample + n + reach; ++i) {
        const float before = loop[wrap(i - 1)], at = loop[wrap(i)];
        if ((before <= 0) == (at <= 0)) continue;
        for (size_t side : {wrap(i - 1), wrap(i)}) {
            if (std::fabs(loop[side]) < quietest) {
                quietest = std::fabs(loop[side]);
                best = side;
            }
        }
    }
    std::rotate(loop.begin(), loop.begin() + static_cast<std::ptrdiff_t>(wrap(best + n - startSample)), loop.end());
}

// A shift this small leaves the music on the beat.
const size_t onTheBeat = samplesFor(0.004);

struct Chord {
    int bass;
    int tones[4];
};

} // namespace

std::vector<float> SynthSounds::crash() {
    std::vector<float> out(samplesFor(0.7));
    stamp(out, 0, glide(170, 42, 0.6, 0.003), 0.85f);            // the thud
    stamp(out, 0, glide(720, 170, 0.08, 0.001), 0.45f);          // the pop
    stamp(out, 0, burst(0.14, 7, 2600, 120), 0.9f);              // a puff of noise
    stamp(out, samplesFor(0.012), burst(0.3, 11, 500, 0), 1.2f); // its low rumble
    normalise(out, 0.7f);
    return out;
}

std::vector<float> SynthSounds::passedLine() {
    std::vector<float> out(samplesFor(0.5));
    Note chime{.frequency = midiHz(83), .gain = 0.5f, .attack = 0.003, .release = 0.3, .second = 0.18f};
    addNote(out, 0, chime);
    chime.frequency = midiHz(88);
    chime.release = 0.42;
    addNote(out, 0.065, chime);
    normalise(out, 0.45f);
    return out;
}

std::vector<float> SynthSounds::menuClick() {
    std::vector<float> out(samplesFor(0.06));
    addNote(out, 0, {.frequency = 1900, .gain = 0.6f, .attack = 0.0008, .release = 0.035, .third = 0.2f});
    stamp(out, 0, burst(0.018, 3, 5000, 900), 0.5f);
    normalise(out, 0.4f);
    return out;
}

std::vector<float> SynthSounds::wheelTick() {
    std::vector<float> out(samplesFor(0.05));
    addNote(out, 0, {.frequency = 1150, .gain = 0.5f, .attack = 0.0005, .release = 0.03, .third = 0.35f});
    stamp(out, 0, burst(0.012, 31, 3200, 700), 0.6f);
    normalise(out, 0.35f);
    return out;
}

std::vector<float> SynthSounds::wheelVictory() {
    std::vector<float> out(samplesFor(1.45));
    Note bell{.frequency = 0, .gain = 0.5f, .attack = 0.004, .release = 0.55, .second = 0.22f};
    const int steps[] = {72, 76, 79, 84};
    for (int i = 0; i < 4; ++i) {
        bell.frequency = midiHz(steps[i]);
        bell.release = i == 3 ? 1.1 : 0.55;
        addNote(out, 0.09 * i, bell);
    }
    addNote(out, 0.27, {.frequency = midiHz(91), .gain = 0.12f, .attack = 0.01, .release = 0.9, .second = 0.3f});
    normalise(out, 0.45f);
    return out;
}

std::vector<float> SynthSounds::hotAir() {
    const size_t length = samplesFor(2.0), fade = samplesFor(0.25);
    // Band-limited breath (the flame's roar) over a low rumble, made a little longer than the
    // loop so that its end can be crossfaded into its start.
    std::vector<float> breath = noise(length + fade, 21);
    lowPass(breath, 1400);
    lowPass(breath, 1400);
    highPass(breath, 220);
    std::vector<float> rumble = noise(length + fade, 22);
    lowPass(rumble, 110);
    lowPass(rumble, 110);
    normalise(breath, 1);
    normalise(rumble, 1);
    std::vector<float> raw(length + fade);
    for (size_t i = 0; i < raw.size(); ++i) raw[i] = breath[i] + 0.6f * rumble[i];

    std::vector<float> loop(raw.begin(), raw.begin() + static_cast<std::ptrdiff_t>(length));
    for (size_t i = 0; i < fade; ++i) {
        // Equal power: the two stretches of noise are unrelated, so their powers add.
        float t = static_cast<float>(i) / static_cast<float>(fade);
        loop[i] = raw[i] * std::sqrt(t) + raw[length + i] * std::sqrt(1 - t);
    }
    // A slow flutter of the flame, a whole number of cycles per loop.
    for (size_t i = 0; i < length; ++i) {
        double t = static_cast<double>(i) / static_cast<double>(length);
        loop[i] *= static_cast<float>(1 + 0.18 * std::sin(twoPi * 3 * t) + 0.08 * std::sin(twoPi * 7 * t));
    }
    crossZeroAt(loop, 0, loop.size()); // noise: any turn will do
    normalise(loop, 0.45f);
    return loop;
}

std::vector<float> SynthSounds::menuBackground() {
    const double beat = 0.75, bar = 4 * beat;
    // Two bars each: Cmaj7, Am7, Fmaj7, G6, Em7, Fmaj7; the game starts it at 18 s, on the G.
    const Chord chords[] = {{48, {55, 59, 64, 67}}, {45, {55, 60, 64, 69}}, {41, {57, 60, 64, 69}},
                            {43, {55, 59, 62, 64}}, {40, {55, 59, 62, 67}}, {41, {57, 60, 64, 67}}};
    std::vector<float> out(samplesFor(12 * bar));
    std::vector<float> sparkle(out.size());
    const int arpeggio[8] = {0, 2, 1, 3, 2, 1, 3, 2};
    const bool arpeggioPlays[8] = {true, false, true, true, false, true, true, false};
    for (int c = 0; c < 6; ++c) {
        const Chord& chord = chords[c];
        const double at = c * 2 * bar;
        addNote(out, at,
                {.frequency = midiHz(chord.bass),
                 .gain = 0.16f,
                 .attack = 0.6,
                 .sustain = 4.6,
                 .release = 1.6,
                 .third = 0.1f});
        for (int tone : chord.tones)
            addNote(out, at,
                    {.frequency = midiHz(tone),
                     .gain = 0.07f,
                     .attack = 1.4,
                     .sustain = 3.4,
                     .release = 2.0,
                     .detuneCents = 7});
        for (int b = 0; b < 2; ++b) {
            for (int step = 0; step < 8; ++step) {
                if (!arpeggioPlays[(step + 3 * b) % 8]) continue;
                addNote(sparkle, at + b * bar + step * beat / 2,
                        {.frequency = midiHz(chord.tones[arpeggio[step]] + 12),
                         .gain = 0.05f,
                         .attack = 0.01,
                         .release = 1.3,
                         .third = 0.15f});
            }
            // A soft bell on the first beat of every bar, an octave above the chord's top.
            addNote(sparkle, at + b * bar,
                    {.frequency = midiHz(chord.tones[3 - b] + 12),
                     .gain = 0.035f,
                     .attack = 0.02,
                     .release = 2.8,
                     .second = 0.1f});
        }
    }
    loopEcho(sparkle, 3 * beat / 2, 0.38f);
    for (size_t i = 0; i < out.size(); ++i) out[i] += sparkle[i];
    crossZeroAt(out, samplesFor(menuBackgroundStartSeconds), onTheBeat);
    normalise(out, 0.5f);
    return out;
}

std::vector<float> SynthSounds::inGameBackground() {
    const double beat = 0.5, bar = 4 * beat;
    const size_t beatSamples = samplesFor(beat);
    // C, G, Am, F, four times; drums and the melody come in after the first turn.
    const Chord chords[] = {
        {36, {55, 60, 64, 67}}, {43, {55, 59, 62, 67}}, {45, {57, 60, 64, 69}}, {41, {57, 60, 65, 69}}};
    struct MelodyNote {
        double beat;
        int note;
    };
    const MelodyNote melody[] = {{0, 76},  {1, 79},   {1.5, 81}, {2, 79},  {3, 76},   {4, 74},  {5, 79},
                                 {6, 74},  {6.5, 71}, {8, 72},   {9, 76},  {10, 81},  {11, 79}, {11.5, 76},
                                 {12, 81}, {13, 79},  {14, 77},  {15, 76}, {15.5, 74}};
    std::vector<float> out(samplesFor(16 * bar));
    std::vector<float> pads(out.size());
    const std::vector<float> kick = glide(120, 48, 0.22, 0.002);
    const std::vector<float> clap = burst(0.12, 5, 3200, 600);
    const std::vector<float> hat = burst(0.035, 9, 12000, 6000);
    for (int barIndex = 0; barIndex < 16; ++barIndex) {
        const Chord& chord = chords[barIndex % 4];
        const int turn = barIndex / 4;
        const double at = barIndex * bar;
        for (int tone : chord.tones)
            addNote(pads, at,
                    {.frequency = midiHz(tone),
                     .gain = 0.06f,
                     .attack = 0.08,
                     .sustain = 1.6,
                     .release = 0.5,
                     .second = 0.08f,
                     .detuneCents = 9});
        for (int eighth = 0; eighth < 8; ++eighth) {
            const double t = at + eighth * beat / 2;
            const int bassNote = chord.bass + (eighth % 2 ? 12 : 0);
            addNote(out, t,
                    {.frequency = midiHz(bassNote), .gain = 0.2f, .attack = 0.004, .release = 0.28, .third = 0.12f});
            if (turn > 0 && eighth % 2) stamp(out, samplesFor(t), hat, 0.07f);
        }
        for (int b = 0; b < 4; ++b) {
            stamp(out, samplesFor(at + b * beat), kick, 0.42f);
            if (turn > 0 && b % 2) stamp(out, samplesFor(at + b * beat), clap, 0.1f);
        }
    }
    // The melody on the second and fourth turns, the first and third leave room to breathe.
    for (int turn : {1, 3}) {
        for (const MelodyNote& m : melody)
            addNote(out, (turn * 16 + m.beat) * beat,
                    {.frequency = midiHz(m.note), .gain = 0.1f, .attack = 0.006, .release = 0.45, .second = 0.3f});
    }
    pump(pads, beatSamples, 0.55f, 0.12);
    for (size_t i = 0; i < out.size(); ++i) out[i] += pads[i];
    crossZeroAt(out, 0, onTheBeat);
    normalise(out, 0.6f);
    return out;
}

std::span<const SynthSounds::Recipe> SynthSounds::recipes() {
    static constexpr Recipe all[] = {{"sounds/crash.wav", &crash},
                                     {"sounds/passedLine.wav", &passedLine},
                                     {"sounds/inGameBackground.wav", &inGameBackground},
                                     {"sounds/menuBackground.wav", &menuBackground},
                                     {"sounds/hotAir.wav", &hotAir},
                                     {"sounds/menu.wav", &menuClick},
                                     {"sounds/wheelTick.wav", &wheelTick},
                                     {"sounds/wheelVictory.wav", &wheelVictory}};
    return all;
}

std::vector<int16_t> SynthSounds::toPcm16(const std::vector<float>& samples) {
    std::vector<int16_t> pcm(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) {
        const float v = std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f;
        pcm[i] = static_cast<int16_t>(v < 0 ? v - 0.5f : v + 0.5f);
    }
    return pcm;
}

void SynthSounds::writeWav(const std::filesystem::path& file, const std::vector<int16_t>& pcm) {
    std::filesystem::create_directories(file.parent_path());
    // Written beside the target and renamed over it, so a failed run never leaves half a file.
    std::filesystem::path partial = file;
    partial += ".partial";
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    auto u32 = [&out](uint32_t v) {
        const char bytes[4] = {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                               static_cast<char>(v >> 24)};
        out.write(bytes, 4);
    };
    auto u16 = [&out](uint16_t v) {
        const char bytes[2] = {static_cast<char>(v), static_cast<char>(v >> 8)};
        out.write(bytes, 2);
    };
    const auto dataBytes = static_cast<uint32_t>(pcm.size() * sizeof(int16_t));
    const uint16_t channels = 1, bits = 16;
    const auto samplesPerSecond = static_cast<uint32_t>(rate);
    out.write("RIFF", 4);
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1); // integer PCM
    u16(channels);
    u32(samplesPerSecond);
    u32(samplesPerSecond * channels * bits / 8);
    u16(channels * bits / 8);
    u16(bits);
    out.write("data", 4);
    u32(dataBytes);
    for (int16_t sample : pcm) u16(static_cast<uint16_t>(sample));
    out.close();
    if (!out) throw std::runtime_error("cannot write " + partial.string());
    std::filesystem::rename(partial, file);
}

} // namespace updraft
