#pragma once

#include <filesystem>
#include <string>

namespace updraft {

// The persistent data folder: the player data file, the preferences store, caches and logs.
// The "data_dir" setting (UPDRAFT_DATA_DIR) overrides the per-user folder, so that tests and
// several profiles keep their own. The folder is created when first asked for.
class DataFolder {
public:
    struct Hold {
        enum class Outcome { Held, InUse, Unusable };
        Outcome outcome;
        std::string message; // why, when not held
    };

    // Takes the folder for this process: creates it, checks that it can be written and holds
    // the advisory lock file "updraft.lock" in it until the process ends, so that a second
    // game started on the same folder gets InUse and leaves the first one's files alone.
    static Hold hold();
    // Always absolute: a relative setting is taken from the folder the game started in.
    static std::filesystem::path path();
    // Forgets the folder chosen so far, so that a changed setting takes effect (tests).
    static void refresh();
    // The per-user default: $XDG_DATA_HOME/updraft, else ~/.local/share/updraft.
    static std::filesystem::path userDefault();
};

} // namespace updraft
