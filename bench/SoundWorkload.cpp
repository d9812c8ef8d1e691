#include "Workload.h"

#include "platform/audio/AudioClip.h"
#include "run/SynthSounds.h"

#include <chrono>
#include <cstdio>
#include <vector>

// The `sounds` workload: the cost of making the game's six sounds at startup, each recipe
// timed alone (best of five) and then the whole set turned into clips once, as the first
// load of the game scene does.
namespace updraft::bench {
namespace {

double millisecondsOf(const auto& work) {
    auto begin = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
}

int run() {
    struct Recipe {
        const char* name;
        std::vector<float> (*make)();
    };
    const Recipe recipes[] = {{"crash", &SynthSounds::crash},
                              {"passedLine", &SynthSounds::passedLine},
                              {"hotAir", &SynthSounds::hotAir},
                              {"menu", &SynthSounds::menuClick},
                              {"menuBackground", &SynthSounds::menuBackground},
                              {"inGameBackground", &SynthSounds::inGameBackground}};
    double recipesTotal = 0;
    for (const Recipe& recipe : recipes) {
        double best = 1e9;
        size_t samples = 0;
        for (int round = 0; round < 5; ++round)
            best = std::min(best, millisecondsOf([&] { samples = recipe.make().size(); }));
        recipesTotal += best;
        std::printf("sound %-17s %6.2f ms  %5.2f s of audio\n", recipe.name, best,
                    static_cast<double>(samples) / SynthSounds::rate);
    }
    std::printf("sound recipes total     %6.2f ms\n", recipesTotal);
    double firstUse = millisecondsOf([] { SynthSounds::clips(); });
    std::printf("sound clips first use   %6.2f ms (recipes and conversion to clips, once per process)\n", firstUse);
    return 0;
}

RegisterWorkload sounds("sounds", "time to make the six synthesised sounds at startup", run);

} // namespace
} // namespace updraft::bench
