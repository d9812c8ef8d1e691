#pragma once

#include <filesystem>

namespace updraft {

// The persistent data folder: the player data file, the preferences store, caches and logs.
// The "data_dir" setting (UPDRAFT_DATA_DIR) overrides the per-user folder, so that tests and
// several profiles keep their own. The folder is created when first asked for.
class DataFolder {
public:
    static std::filesystem::path path();
    // Forgets the folder chosen so far, so that a changed setting takes effect (tests).
    static void refresh();
    // The per-user default: $XDG_DATA_HOME/updraft, else ~/.local/share/updraft.
    static std::filesystem::path userDefault();
};

} // namespace updraft
