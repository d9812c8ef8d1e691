#include "Workload.h"

#include "platform/audio/AudioClip.h"
#include "platform/render/Assets.h"
#include "run/SynthSounds.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

// The `sounds` workload: the cost of making the game's six sounds from their recipes (what
// the build's makesounds pays, best of five each), and of loading the six built files into
// clips, as the first load of the game scene does (goal: under 10 ms).
namespace updraft::bench {
namespace {

double millisecondsOf(const auto& work) {
    auto begin = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
}

int run() {
    double recipesTotal = 0;
    for (const SynthSounds::Recipe& recipe : SynthSounds::recipes()) {
        double best = 1e9;
        size_t samples = 0;
        for (int round = 0; round < 5; ++round)
            best = std::min(best, millisecondsOf([&] { samples = recipe.make().size(); }));
        recipesTotal += best;
        std::printf("sound %-28s %6.2f ms  %5.2f s of audio\n", recipe.asset, best,
                    static_cast<double>(samples) / SynthSounds::rate);
    }
    std::printf("sound recipes total (build time)   %6.2f ms\n", recipesTotal);
    size_t bytes = 0;
    double firstLoad = millisecondsOf([&bytes] {
        for (const SynthSounds::Recipe& recipe : SynthSounds::recipes())
            bytes += AudioClip::load(recipe.asset)->samples().size() * sizeof(int16_t);
    });
    std::vector<double> loads;
    for (int round = 0; round < 9; ++round)
        loads.push_back(millisecondsOf([] {
            for (const SynthSounds::Recipe& recipe : SynthSounds::recipes())
                AudioClip::fromFile(Assets::path(recipe.asset));
        }));
    std::sort(loads.begin(), loads.end());
    std::printf("sound clips loaded from the built files: first %.2f ms, median %.2f ms of 9, %.1f MB held "
                "(goal: under 10 ms)\n",
                firstLoad, loads[loads.size() / 2], static_cast<double>(bytes) / 1e6);
    return 0;
}

RegisterWorkload sounds("sounds", "time to make the six sounds (build) and to load them (start-up)", run);

} // namespace
} // namespace updraft::bench
