/*
 * Finds an asset by trying a fixed order of folders and taking the first that holds a regular file
 * of that name, so an earlier folder overrides a later one.
 */
#include "Assets.h"

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace updraft {
namespace {

// The environment is read on every call, and an empty variable counts as unset.
std::vector<std::filesystem::path> folders() {
    std::vector<std::filesystem::path> list;
    if (const char* dir = std::getenv("UPDRAFT_ASSET_DIR"); dir && *dir) list.emplace_back(dir);
    list.emplace_back(UPDRAFT_ASSET_DIR);
    list.emplace_back(UPDRAFT_SOURCE_ASSET_DIR);
    return list;
}

} // namespace

std::filesystem::path Assets::path(std::string_view name) {
    std::string searched;
    for (const auto& folder : folders()) {
        std::filesystem::path candidate = folder / name;
        // With an error code the check doesn't throw on a file system error: that folder counts as
        // a miss and the search goes on.
        std::error_code ec;
        if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
        searched += (searched.empty() ? "" : ", ") + folder.string();
    }
    throw std::runtime_error("asset \"" + std::string(name) + "\" not found (searched " + searched + ")");
}

bool Assets::exists(std::string_view name) {
    for (const auto& folder : folders()) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(folder / name, ec)) return true;
    }
    return false;
}

} // namespace updraft
