/*
 * Passes file operations on to the real file system and makes a chosen one fail. Each override
 * asks fails() first, which advances the shared operation count, so the call order of the code
 * under test decides which step breaks. Only write() goes on to the real file system after a
 * failure, to model a partly taken write.
 */
#include "FailingFileSystem.h"

#include <algorithm>

namespace updraft::test {

std::string FailingFileSystem::fails() {
    // Equality makes the failure happen once: with failAt 3, calls 1 and 2 pass, 3 fails and 4
    // passes again.
    if (++operations != failAt) return {};
    return failure == Failure::DiskFull ? "no space left on device" : "input/output error";
}

std::string FailingFileSystem::openForWrite(const std::filesystem::path& path, Handle& handle) {
    if (std::string error = fails(); !error.empty()) return error;
    return FileSystem::real().openForWrite(path, handle);
}

std::string FailingFileSystem::openForAppend(const std::filesystem::path& path, Handle& handle) {
    if (std::string error = fails(); !error.empty()) return error;
    return FileSystem::real().openForAppend(path, handle);
}

std::string FailingFileSystem::write(Handle handle, const char* data, size_t size, size_t& written) {
    size_t chunk = std::min<size_t>(size, 7);
    if (std::string error = fails(); !error.empty()) {
        if (failure != Failure::ShortWrite) return error;
        // This stays set for the object's lifetime, so the shortage outlasts the one failing
        // operation.
        diskFull = true;
        // Half the chunk but at least one byte: 7 becomes 3, and 1 stays 1.
        chunk = std::max<size_t>(chunk / 2, 1);
    } else if (diskFull) {
        // No error is reported here, so the caller has to notice the zero count itself.
        written = 0;
        return {};
    }
    return FileSystem::real().write(handle, data, chunk, written);
}

std::string FailingFileSystem::sync(Handle handle) {
    if (std::string error = fails(); !error.empty()) return error;
    return FileSystem::real().sync(handle);
}

std::string FailingFileSystem::close(Handle handle) {
    if (std::string error = fails(); !error.empty()) {
        FileSystem::real().close(handle); // the descriptor is gone either way, as with close(2)
        return error;
    }
    return FileSystem::real().close(handle);
}

std::string FailingFileSystem::rename(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (std::string error = fails(); !error.empty()) return error;
    return FileSystem::real().rename(from, to);
}

std::string FailingFileSystem::syncFolder(const std::filesystem::path& folder) {
    if (std::string error = fails(); !error.empty()) return error;
    return FileSystem::real().syncFolder(folder);
}

} // namespace updraft::test
