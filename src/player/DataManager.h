#pragma once

#include "player/PlayerData.h"

#include <filesystem>
#include <stdexcept>

namespace updraft {

class FileSystem;

// The file system refused a read or a write of the player data file.
class DataFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The only reader and writer of the player data file "DataFile.dat" in the persistent data
// folder. It keeps nothing in memory: every read parses the whole file into a fresh record and
// every write replaces the whole file.
class DataManager {
public:
    // Writes the record as the whole content of the file. The new content goes to a file beside
    // it and is synced and renamed over the old one, so the file always holds the old record or
    // the new one. Throws nrbf::FormatError (logged) when the record cannot be written in the
    // format, DataFileError (not logged) when the file system fails.
    static void Serialize(const PlayerData& playerData);
    // A new record read from the file; with no file, the default record, which is also written.
    // Throws nrbf::FormatError (logged) for a damaged file, WrongRootTypeError (not logged) for
    // a stream of another class, DataFileError for a file that cannot be read.
    static PlayerData Deserialize();

    static std::filesystem::path path();
    // The file operations that saving goes through; tests put one that fails here. nullptr
    // restores the real file system.
    static void setFileSystem(FileSystem* fileSystem);
};

} // namespace updraft
