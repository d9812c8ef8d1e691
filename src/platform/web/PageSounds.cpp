#include "PageSounds.h"

#include "platform/core/Log.h"
#include "run/SynthSounds.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace updraft {

namespace {

// Threads of the page's worker pool that make sounds at once: fewer than the pool holds, since
// a thread beyond the pool would start only after the page's turn ends, which this one waits in.
constexpr size_t soundThreads = 4;

struct Sound {
    const SynthSounds::Recipe* recipe;
    std::vector<int16_t> pcm;
    std::string error;
};

} // namespace

void makeSoundsInPage() {
    const std::filesystem::path root = UPDRAFT_ASSET_DIR;
    std::vector<Sound> sounds;
    for (const SynthSounds::Recipe& recipe : SynthSounds::recipes()) {
        std::error_code missing;
        if (!std::filesystem::exists(root / recipe.asset, missing)) sounds.push_back({&recipe, {}, {}});
    }
    // The recipes share nothing: made side by side, the first frame waits for the longest
    // instead of all of them in turn. Only the samples are made on the threads; the files are
    // written here, on the page's thread, which owns the file system.
    std::atomic<size_t> next{0};
    auto make = [&] {
        for (size_t i = next++; i < sounds.size(); i = next++) {
            try {
                sounds[i].pcm = SynthSounds::toPcm16(sounds[i].recipe->make());
            } catch (const std::exception& e) {
                sounds[i].error = e.what();
            }
        }
    };
    std::vector<std::thread> threads;
    for (size_t i = 0; i < std::min(soundThreads, sounds.size()); ++i) threads.emplace_back(make);
    for (std::thread& thread : threads) thread.join();
    for (const Sound& sound : sounds) {
        try {
            if (!sound.error.empty()) throw std::runtime_error(sound.error);
            SynthSounds::writeWav(root / sound.recipe->asset, sound.pcm);
        } catch (const std::exception& e) {
            logError(std::string("sounds: ") + e.what());
        }
    }
}

} // namespace updraft
