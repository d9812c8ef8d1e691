#pragma once

#include <memory>
#include <vector>

namespace updraft {

class AudioClip;

// The game's eight sounds, made in code from fixed recipes: the same samples on every run and
// every machine, mono from -1 to 1 at SynthSounds::rate. The loops (the burner and both
// background tracks) join end to start without a click; the one-shots start and end silent.
class SynthSounds {
public:
    static constexpr int rate = 44100;
    // Where the game starts the menu track; the track is made to begin cleanly there.
    static constexpr float menuBackgroundStartSeconds = 18;

    struct Clips {
        std::shared_ptr<AudioClip> crash;
        std::shared_ptr<AudioClip> passedLine;
        std::shared_ptr<AudioClip> inGameBackground;
        std::shared_ptr<AudioClip> menuBackground;
        std::shared_ptr<AudioClip> hotAir;
        std::shared_ptr<AudioClip> menu;
        std::shared_ptr<AudioClip> wheelTick;
        std::shared_ptr<AudioClip> wheelVictory;
    };

    // All eight as clips, made on the first call (about 0.15 s in a release build) and shared
    // after: the first load of the game scene pays for it once.
    static const Clips& clips();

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
};

} // namespace updraft
