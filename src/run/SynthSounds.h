#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace updraft {

// The game's eight sounds, made in code from fixed recipes: the same samples on every run and
// every machine, mono from -1 to 1 at SynthSounds::rate. The loops (the burner and both
// background tracks) join end to start without a click; the one-shots start and end silent.
// The build runs them once (tools/makesounds) into mono WAVs under the assets' "sounds/",
// which the game loads; nothing is synthesised while the game runs. The web build makes the
// same files as its page starts instead, which keeps 6 MB of sound out of its download.
class SynthSounds {
public:
    static constexpr int rate = 44100;
    // Where the game starts the menu track; the track is made to begin cleanly there.
    static constexpr float menuBackgroundStartSeconds = 18;

    // A pop over a low thud with a short burst of noise.
    static std::vector<float> crash();
    // A light two-note chime for a passed row.
    static std::vector<float> passedLine();
    // A breathy burner whoosh, a seamless 2 s loop.
    static std::vector<float> hotAir();
    // A short tick for menu buttons.
    static std::vector<float> menuClick();
    // The daily wheel's pointer knocked by a peg: a dry wooden click.
    static std::vector<float> wheelTick();
    // The daily wheel's prize: a rising major arpeggio with a shimmer.
    static std::vector<float> wheelVictory();
    // A calm airy loop, 36 s (80 beats a minute, twelve bars).
    static std::vector<float> menuBackground();
    // A bright pulsing loop, 32 s (120 beats a minute, sixteen bars).
    static std::vector<float> inGameBackground();

    // Each recipe with the asset it is written to ("sounds/crash.wav"), in a fixed order.
    struct Recipe {
        const char* asset;
        std::vector<float> (*make)();
    };
    static std::span<const Recipe> recipes();
    // Samples as they are stored: clamped to -1..1, scaled to 16 bits and rounded half away from zero.
    static std::vector<int16_t> toPcm16(const std::vector<float>& samples);
    // Writes mono 16-bit samples as a WAV file, beside the target first and renamed over it,
    // so a failed write never leaves half a file; throws std::runtime_error when it fails.
    static void writeWav(const std::filesystem::path& file, const std::vector<int16_t>& pcm);
};

} // namespace updraft
