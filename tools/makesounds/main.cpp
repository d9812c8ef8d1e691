// makesounds: runs the game's sound recipes and writes each as a mono 16-bit WAV under the
// given asset folder ("makesounds OUT_DIR" writes OUT_DIR/sounds/crash.wav and the rest).
// The build runs it whenever the recipes change; the game only loads the files.
#include "run/SynthSounds.h"

#include <cstdio>
#include <filesystem>
#include <string>

using updraft::SynthSounds;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: makesounds ASSET_DIR\n");
        return 2;
    }
    try {
        const std::filesystem::path root = argv[1];
        for (const SynthSounds::Recipe& recipe : SynthSounds::recipes())
            SynthSounds::writeWav(root / recipe.asset, SynthSounds::toPcm16(recipe.make()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "makesounds: %s\n", e.what());
        return 1;
    }
    return 0;
}
