#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace updraft {

// An append-only log file kept to a bounded size: a line that would take the file past
// `maxBytes` first moves it to "<name>.1" (replacing the older one) and starts a new file,
// so the two together hold at most about twice `maxBytes`. Lines are flushed as written,
// so a crash keeps everything logged before it. Not thread-safe: Log serialises writes.
class LogFile {
public:
    // Opens (or creates) `file` for appending; null with `error` set when it cannot.
    static std::unique_ptr<LogFile> open(const std::filesystem::path& file, uintmax_t maxBytes, std::string& error);
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // Appends `line` and a newline.
    void write(std::string_view line);
    const std::filesystem::path& path() const { return filePath; }

private:
    LogFile(std::filesystem::path file, std::FILE* handle, uintmax_t size, uintmax_t maxBytes);
    void rotate();

    std::filesystem::path filePath;
    std::FILE* handle;
    uintmax_t size;
    uintmax_t maxBytes;
};

} // namespace updraft
