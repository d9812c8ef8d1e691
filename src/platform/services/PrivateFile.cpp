#include "PrivateFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace updraft {
namespace {

// The given file system, except that files opened for writing get mode 0600 before any byte
// goes in (a temporary file left by an earlier attempt is tightened too).
class OwnerOnlyFiles final : public FileSystem {
public:
    explicit OwnerOnlyFiles(FileSystem& inner) : inner(inner) {}

    std::string openForWrite(const std::filesystem::path& path, Handle& handle) override {
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST) {
            ::unlink(path.c_str());
            fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        }
        if (fd < 0) return "cannot create " + path.string() + ": " + std::strerror(errno);
        ::close(fd);
        // The seam opens the file that now exists with the right mode (and may fail it in tests).
        return inner.openForWrite(path, handle);
    }
    std::string openForAppend(const std::filesystem::path& path, Handle& handle) override {
        return inner.openForAppend(path, handle);
    }
    std::string write(Handle handle, const char* data, size_t size, size_t& written) override {
        return inner.write(handle, data, size, written);
    }
    std::string sync(Handle handle) override { return inner.sync(handle); }
    std::string close(Handle handle) override { return inner.close(handle); }
    std::string rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
        return inner.rename(from, to);
    }
    std::string syncFolder(const std::filesystem::path& folder) override { return inner.syncFolder(folder); }
    void remove(const std::filesystem::path& path) override { inner.remove(path); }

private:
    FileSystem& inner;
};

} // namespace

std::string writePrivateFileAtomically(const std::filesystem::path& path, std::string_view data, FileSystem& fs) {
    OwnerOnlyFiles ownerOnly(fs);
    return writeFileAtomically(path, data, ownerOnly);
}

} // namespace updraft
