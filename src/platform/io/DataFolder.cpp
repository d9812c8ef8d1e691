/*
 * Chooses the data folder once, caches it as an absolute path, and claims it for one process
 * through a lock file. path() reads the "data_dir" setting on its first call, so settings must be
 * loaded before that; hold() builds on path() and keeps its descriptor open for the rest of the
 * run.
 */
#include "DataFolder.h"

#include "platform/core/Log.h"
#include "platform/core/Settings.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <system_error>
#include <unistd.h>

namespace updraft {
namespace {
std::optional<std::filesystem::path>& cached() {
    static std::optional<std::filesystem::path> folder;
    return folder;
}
} // namespace

std::filesystem::path DataFolder::userDefault() {
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) return std::filesystem::path(data) / "updraft";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "updraft";
    // Last resort when neither variable has a value: a folder under the current one.
    return std::filesystem::current_path() / "updraft-data";
}

std::filesystem::path DataFolder::path() {
    auto& folder = cached();
    if (!folder) {
        std::string configured = Settings::instance().get("data_dir");
        folder = configured.empty() ? userDefault() : std::filesystem::path(configured);
        // Resolved once against the folder the game started in: the path also goes into file
        // URLs (the promotion's clips), which a relative path cannot be.
        std::error_code error;
        // Normalizing works on the text alone: started in /srv/game, "../data/./p1" becomes
        // /srv/data/p1. If resolving fails, the path stays as configured.
        if (std::filesystem::path resolved = std::filesystem::absolute(*folder, error); !error)
            folder = resolved.lexically_normal();
        std::filesystem::create_directories(*folder, error);
        // A failure is only logged, and the path is cached and returned all the same; hold() is
        // the call that reports it to its caller.
        if (error) logLine("data folder " + folder->string() + " cannot be created: " + error.message());
    }
    return *folder;
}

DataFolder::Hold DataFolder::hold() {
    static int heldDescriptor = -1;
    std::filesystem::path folder = path();
    // A repeated call must stop here: flock treats a second open of the file as another holder,
    // even within one process, and would answer InUse.
    if (heldDescriptor >= 0) return {Hold::Outcome::Held, {}};
    std::error_code error;
    if (std::filesystem::exists(folder, error) && !std::filesystem::is_directory(folder, error))
        return {Hold::Outcome::Unusable, folder.string() + " is not a folder"};
    // Tried again because path() creates the folder only when it first chooses it.
    if (!std::filesystem::is_directory(folder, error)) {
        std::filesystem::create_directories(folder, error);
        if (error) return {Hold::Outcome::Unusable, folder.string() + " cannot be created: " + error.message()};
    }
    std::filesystem::path lockFile = folder / "updraft.lock";
    // Opened without truncating, since the content may be the id of a running holder. O_CLOEXEC
    // keeps programs started by the game from inheriting the descriptor and with it the lock.
    int descriptor = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (descriptor < 0)
        return {Hold::Outcome::Unusable, folder.string() + " cannot be written: " + std::strerror(errno)};
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        // Saved at once, because pread and close may overwrite errno.
        int cause = errno;
        char holder[32] = {};
        ssize_t n = ::pread(descriptor, holder, sizeof holder - 1, 0);
        ::close(descriptor);
        if (cause != EWOULDBLOCK)
            return {Hold::Outcome::Unusable, folder.string() + " cannot be locked: " + std::strerror(cause)};
        std::string pid = n > 0 ? std::string(holder, static_cast<size_t>(n)) : std::string();
        while (!pid.empty() && (pid.back() == '\n' || pid.back() == ' ')) pid.pop_back();
        return {Hold::Outcome::InUse, folder.string() + " is in use by another running game" +
                                          (pid.empty() ? std::string() : " (process " + pid + ")")};
    }
    // The holder's process id, for the message a second start shows.
    std::string pid = std::to_string(::getpid()) + "\n";
    // Emptied first so that a longer old id leaves no tail: "99\n" written over "12345\n" would
    // leave "45\n" behind it.
    if (::ftruncate(descriptor, 0) != 0 || ::pwrite(descriptor, pid.data(), pid.size(), 0) < 0) {
        std::string cause = std::strerror(errno);
        ::close(descriptor);
        return {Hold::Outcome::Unusable, folder.string() + " cannot be written: " + cause};
    }
    heldDescriptor = descriptor; // closed by the system when the process ends, which frees the lock
    return {Hold::Outcome::Held, {}};
}

// Drops only the cached path; the next path() reads the setting again.
void DataFolder::refresh() { cached().reset(); }

} // namespace updraft
