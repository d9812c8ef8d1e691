#pragma once

#include <filesystem>
#include <string_view>

namespace updraft {

// Where the game's assets live. Names are paths below the asset folder ("art/balloon.png",
// "data/levels.json"). The build's asset folder (rasterised art, copied data) comes first,
// then the source tree's assets/ (files that need no build step); $UPDRAFT_ASSET_DIR, when set,
// comes before both (an installed game).
class Assets {
public:
    // The file for an asset name; throws std::runtime_error naming the folders searched.
    static std::filesystem::path path(std::string_view name);
    static bool exists(std::string_view name);
};

} // namespace updraft
