#pragma once

#include "platform/io/FileSystem.h"

namespace updraft::test {

// A file system over the real one whose n-th operation (counting every call but remove) fails,
// to check that a save interrupted at any step leaves the old file. Writes never take more
// than 7 bytes at a time, so that a save makes many write calls.
class FailingFileSystem : public FileSystem {
public:
    enum class Failure {
        IoError,    // the operation returns "input/output error"
        DiskFull,   // the operation returns "no space left on device"
        ShortWrite, // a write takes part of its bytes and every later write takes none;
                    // any other operation fails with an I/O error
    };

    explicit FailingFileSystem(int failAt, Failure failure = Failure::IoError) : failAt(failAt), failure(failure) {}
    // Operations called so far.
    int operations = 0;

    std::string openForWrite(const std::filesystem::path& path, Handle& handle) override;
    std::string openForAppend(const std::filesystem::path& path, Handle& handle) override;
    std::string write(Handle handle, const char* data, size_t size, size_t& written) override;
    std::string sync(Handle handle) override;
    std::string close(Handle handle) override;
    std::string rename(const std::filesystem::path& from, const std::filesystem::path& to) override;
    std::string syncFolder(const std::filesystem::path& folder) override;
    void remove(const std::filesystem::path& path) override { FileSystem::real().remove(path); }

private:
    // The error text when this operation is the one to fail, else empty.
    std::string fails();

    int failAt;
    Failure failure;
    bool diskFull = false;
};

} // namespace updraft::test
