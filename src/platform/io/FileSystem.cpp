/*
 * Wraps POSIX file calls behind the FileSystem interface and adds helpers that read, replace or
 * set aside whole files. Atomic writing goes through whichever FileSystem it is given, in a fixed
 * order: open a temporary file, write, sync, close, rename, sync the folder. Each step returns an
 * error text, and the first one that is not empty ends the sequence. Reading and setting aside use
 * the standard library directly, so a substitute FileSystem has no effect on them.
 */
#include "FileSystem.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <system_error>
#include <unistd.h>

#ifdef __EMSCRIPTEN__
#include "platform/web/BrowserPage.h"
#endif

namespace updraft {
namespace {

// Reads errno, so it must run before any other call that could change it, such as a close.
std::string errnoText(const char* what, const std::filesystem::path& path) {
    return std::string(what) + " " + path.string() + ": " + std::strerror(errno);
}

class PosixFileSystem final : public FileSystem {
public:
    std::string openForWrite(const std::filesystem::path& path, Handle& handle) override {
        // O_TRUNC drops whatever an interrupted earlier save left under the same temporary name.
        handle = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        return handle < 0 ? errnoText("cannot create", path) : std::string();
    }
    std::string openForAppend(const std::filesystem::path& path, Handle& handle) override {
        // With O_APPEND the system moves to the current end before each write, even if the file
        // has grown through another descriptor.
        handle = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        return handle < 0 ? errnoText("cannot open", path) : std::string();
    }
    std::string write(Handle handle, const char* data, size_t size, size_t& written) override {
        ssize_t n;
        // EINTR means a signal arrived before any byte was written, so trying again cannot write
        // data twice.
        do {
            n = ::write(handle, data, size);
        } while (n < 0 && errno == EINTR);
        if (n < 0) {
            written = 0;
            return std::string("write failed: ") + std::strerror(errno);
        }
        written = static_cast<size_t>(n);
        return {};
    }
    std::string sync(Handle handle) override {
        return ::fsync(handle) != 0 ? std::string("sync failed: ") + std::strerror(errno) : std::string();
    }
    std::string close(Handle handle) override {
        return ::close(handle) != 0 ? std::string("close failed: ") + std::strerror(errno) : std::string();
    }
    std::string rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
        return ::rename(from.c_str(), to.c_str()) != 0 ? errnoText("cannot rename over", to) : std::string();
    }
    std::string syncFolder(const std::filesystem::path& folder) override {
#ifdef __EMSCRIPTEN__
        // The browser's files live in memory until the page copies them to IndexedDB: the whole
        // folder is compared with its copy soon after (removals, appended logs).
        persistDataFolder();
        return {};
#else
        // A bare file name has an empty parent path, which stands for the current folder.
        int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return errnoText("cannot open folder", folder);
        int rc = ::fsync(fd);
        // The text is built before close, which could change errno.
        std::string error = rc != 0 ? errnoText("cannot sync folder", folder) : std::string();
        ::close(fd);
        return error;
#endif
    }
    // The result is dropped: writeFileAtomically uses this to clean up after an error that it
    // already returns.
    void remove(const std::filesystem::path& path) override { ::unlink(path.c_str()); }
};

} // namespace

std::string FileSystem::openForAppend(const std::filesystem::path& path, Handle& handle) {
    // real() returns a class with its own override, so this does not call itself.
    return real().openForAppend(path, handle);
}

FileSystem& FileSystem::real() {
    static PosixFileSystem fs;
    return fs;
}

std::optional<std::string> readWholeFile(const std::filesystem::path& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = errnoText("cannot open", path);
        return std::nullopt;
    }
    std::ostringstream content;
    // An empty file is no error: inserting no characters sets the fail bit on content, not on in,
    // and the result is an empty string.
    content << in.rdbuf();
    if (in.bad()) {
        if (error) *error = "cannot read " + path.string();
        return std::nullopt;
    }
    return std::move(content).str();
}

std::string writeFileAtomically(const std::filesystem::path& path, std::string_view data, FileSystem& fs) {
    if (path.has_parent_path()) {
        std::error_code missing;
        std::filesystem::create_directories(path.parent_path(), missing);
        if (missing) return "cannot make the folder " + path.parent_path().string() + ": " + missing.message();
    }
    std::filesystem::path temp = path;
    // Appends to the file name itself, so "a.json" becomes "a.json.tmp". Staying in the same
    // folder keeps both names on one file system, which rename needs.
    temp += ".tmp";
    FileSystem::Handle handle = -1;
    if (std::string error = fs.openForWrite(temp, handle); !error.empty()) return error;

    // Only for failures while the handle is open. Once close has been called, the later steps just
    // remove the file, since a second close could hit a descriptor number already in use again.
    auto abandon = [&](std::string error) {
        fs.close(handle);
        fs.remove(temp);
        return error;
    };
    size_t done = 0;
    // A short write continues where it stopped: if 6 of 10 bytes go out, the next call gets the
    // remaining 4. Empty data skips the loop and yields an empty file.
    while (done < data.size()) {
        size_t written = 0;
        if (std::string error = fs.write(handle, data.data() + done, data.size() - done, written); !error.empty())
            return abandon(error);
        // Without this, a write that reports neither an error nor progress would loop forever.
        if (written == 0) return abandon("write made no progress (disk full?)");
        done += written;
    }
    // The bytes must reach the disk before the rename; otherwise a power cut could leave the final
    // name on incomplete content.
    if (std::string error = fs.sync(handle); !error.empty()) return abandon(error);
    if (std::string error = fs.close(handle); !error.empty()) {
        fs.remove(temp);
        return error;
    }
    if (std::string error = fs.rename(temp, path); !error.empty()) {
        fs.remove(temp);
        return error;
    }
#ifdef __EMSCRIPTEN__
    // In the same turn of the page as the write, so that a tab closed right after it keeps it.
    persistDataFile(path);
#endif
    // The new content is in place; a failed folder sync means the rename might not last a
    // power cut, which the caller must hear about.
    return fs.syncFolder(path.parent_path());
}

std::filesystem::path keepDamagedCopy(const std::filesystem::path& path, std::string* error) {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
    std::filesystem::path base = path;
    base += std::string(".damaged-") + stamp;
    std::filesystem::path aside = base;
    std::error_code taken;
    // Tries the plain name, then "-2" up to "-1000". An error from exists also enters the body,
    // because it leaves unknown whether the name is free, and ends the search.
    for (int n = 2; std::filesystem::exists(aside, taken) || taken; ++n) {
        if (taken || n > 1000) {
            if (error) *error = "no free name beside " + path.string();
            return {};
        }
        aside = base;
        aside += "-" + std::to_string(n);
    }
    std::error_code moved;
    // On POSIX a rename silently replaces an existing file, which is why a free name is looked for
    // first.
    std::filesystem::rename(path, aside, moved);
    if (moved) {
        if (error) *error = "cannot move " + path.string() + " aside: " + moved.message();
        return {};
    }
    return aside;
}

} // namespace updraft
