#pragma once

#include "player/PlayerData.h"

#include <filesystem>
#include <stdexcept>
#include <string>

namespace updraft {

class FileSystem;

// The file system refused a read or a write of the player data file.
class DataFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The only reader and writer of the player data file "DataFile.dat" in the persistent data
// folder. It keeps nothing in memory: every read parses the whole file into a fresh record and
// every write replaces the whole file. Beside it, "DataFile.dat.good" holds the last record
// written successfully, from which a damaged file is recovered.
class DataManager {
public:
    // Writes the record as the whole content of the file. The new content goes to a file beside
    // it and is synced and renamed over the old one, so the file always holds the old record or
    // the new one; then the good copy is refreshed (a failure there is logged only). Throws
    // nrbf::FormatError (logged) when the record cannot be written in the format, DataFileError
    // (not logged) when the file system fails.
    static void Serialize(const PlayerData& playerData);
    // A new record read from the file; with no file, the default record, which is also written.
    // A file that cannot be read as a record (damaged, or a stream of another class) is kept
    // under a name of its own ("DataFile.dat.damaged-<UTC time>") and the record comes back
    // from the good copy, else it is the default record; either is written as the new file and
    // the player is told (PlayerNotices). A missing file with a good copy beside it comes back
    // from the copy too. Throws DataFileError when the file cannot be read at all.
    static PlayerData Deserialize();

    static std::filesystem::path path();
    static std::filesystem::path goodCopyPath();
    // The file operations that saving goes through; tests put one that fails here. nullptr
    // restores the real file system.
    static void setFileSystem(FileSystem* fileSystem);

private:
    // The record that replaces an unreadable file; `problem` says what was wrong with it.
    static PlayerData recover(const std::string& problem, bool fileIsThere);
};

} // namespace updraft
