#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace updraft {

// The few file operations that saving needs, behind a seam so that tests can make any one
// of them fail (an I/O error, a full disk, a short write). Every call returns an empty
// string on success or the error text.
class FileSystem {
public:
    virtual ~FileSystem() = default;

    using Handle = int;
    // Creates or truncates a file for writing.
    virtual std::string openForWrite(const std::filesystem::path& path, Handle& handle) = 0;
    // Opens a file for writing at its end, creating it if missing (logs that only ever grow).
    // Seams that leave appends alone get the real file system's.
    virtual std::string openForAppend(const std::filesystem::path& path, Handle& handle);
    // Writes up to size bytes; written tells how many went out (a short write is not an error here).
    virtual std::string write(Handle handle, const char* data, size_t size, size_t& written) = 0;
    // Flushes the file's data to the disk (fsync).
    virtual std::string sync(Handle handle) = 0;
    virtual std::string close(Handle handle) = 0;
    virtual std::string rename(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
    // Flushes a folder's entries, so that a rename inside it lasts through a power cut.
    virtual std::string syncFolder(const std::filesystem::path& folder) = 0;
    virtual void remove(const std::filesystem::path& path) = 0;

    // The real file system of this machine.
    static FileSystem& real();
};

// Reads a whole file. Empty optional when it cannot be opened or read; error gets the reason.
std::optional<std::string> readWholeFile(const std::filesystem::path& path, std::string* error = nullptr);

// Replaces a file's content so that it always holds the old bytes or the new ones: the data
// goes to "<name>.tmp" beside it, is written in full and synced, then renamed over the file,
// and the folder is synced. A missing folder (deleted while the game runs) is made again.
// Returns an empty string on success or the failure's text; on failure the old file is
// untouched and the temporary file is removed.
std::string writeFileAtomically(const std::filesystem::path& path, std::string_view data,
                                FileSystem& fs = FileSystem::real());

// Moves a file that cannot be read out of the way, under a name of its own beside it:
// "<name>.damaged-<UTC time>", e.g. "preferences.json.damaged-20261224T034739Z", with "-2",
// "-3" … added when that name is taken, so that every damaged copy is kept. Returns the new
// path, or an empty path (and the reason in `error`) when the file could not be moved.
std::filesystem::path keepDamagedCopy(const std::filesystem::path& path, std::string* error = nullptr);

} // namespace updraft
