/*
 * Walks the sound recipes and renders each one whose asset file is absent into 16-bit WAV, so a
 * second call only fills gaps.
 */
#include "PageSounds.h"

#include "platform/core/Log.h"
#include "run/SynthSounds.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace updraft {

void makeSoundsInPage() {
    const std::filesystem::path root = UPDRAFT_ASSET_DIR;
    for (const SynthSounds::Recipe& recipe : SynthSounds::recipes()) {
        std::error_code missing;
        if (std::filesystem::exists(root / recipe.asset, missing)) continue;
        // Caught per recipe, so one failed sound costs only itself.
        try {
            SynthSounds::writeWav(root / recipe.asset, SynthSounds::toPcm16(recipe.make()));
        } catch (const std::exception& e) {
            logError(std::string("sounds: ") + e.what());
        }
    }
}

} // namespace updraft
