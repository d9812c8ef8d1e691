// makesounds: runs the game's sound recipes and writes each as a mono 16-bit WAV under the
// given asset folder ("makesounds OUT_DIR" writes OUT_DIR/sounds/crash.wav and the rest).
// The build runs it whenever the recipes change; the game only loads the files.
#include "run/SynthSounds.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using updraft::SynthSounds;

void writeWav(const std::filesystem::path& file, const std::vector<int16_t>& pcm) {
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
    const auto rate = static_cast<uint32_t>(SynthSounds::rate);
    out.write("RIFF", 4);
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1); // integer PCM
    u16(channels);
    u32(rate);
    u32(rate * channels * bits / 8);
    u16(channels * bits / 8);
    u16(bits);
    out.write("data", 4);
    u32(dataBytes);
    for (int16_t sample : pcm) u16(static_cast<uint16_t>(sample));
    out.close();
    if (!out) throw std::runtime_error("cannot write " + partial.string());
    std::filesystem::rename(partial, file);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: makesounds ASSET_DIR\n");
        return 2;
    }
    try {
        const std::filesystem::path root = argv[1];
        for (const SynthSounds::Recipe& recipe : SynthSounds::recipes())
            writeWav(root / recipe.asset, SynthSounds::toPcm16(recipe.make()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "makesounds: %s\n", e.what());
        return 1;
    }
    return 0;
}
