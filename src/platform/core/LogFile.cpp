/*
 * Appends lines to a file and counts its bytes in memory, so write can decide on rotation without
 * asking the file system. If rotate cannot reopen the file, handle is null and size is 0; write
 * then drops lines before counting them, so rotate is not entered again with a null handle.
 */
#include "LogFile.h"

#include <cerrno>
#include <cstring>
#include <system_error>

namespace updraft {

std::unique_ptr<LogFile> LogFile::open(const std::filesystem::path& file, uintmax_t maxBytes, std::string& error) {
    std::FILE* handle = std::fopen(file.c_str(), "ae");
    if (!handle) {
        error = file.string() + " cannot be opened: " + std::strerror(errno);
        return nullptr;
    }
    std::error_code sizeError;
    uintmax_t size = std::filesystem::file_size(file, sizeError);
    return std::unique_ptr<LogFile>(new LogFile(file, handle, sizeError ? 0 : size, maxBytes));
}

LogFile::LogFile(std::filesystem::path file, std::FILE* h, uintmax_t bytes, uintmax_t max)
    : filePath(std::move(file)), handle(h), size(bytes), maxBytes(max) {}

LogFile::~LogFile() {
    if (handle) std::fclose(handle);
}

void LogFile::write(std::string_view line) {
    // The 1 is the newline. With maxBytes 100 and size 90, a 9-character line still fits and a
    // 10-character one rotates. An empty file takes even an overlong line, since rotating would
    // not make room.
    if (size > 0 && size + line.size() + 1 > maxBytes) rotate();
    if (!handle) return;
    std::fwrite(line.data(), 1, line.size(), handle);
    std::fputc('\n', handle);
    std::fflush(handle);
    size += line.size() + 1;
}

void LogFile::rotate() {
    std::fclose(handle);
    std::filesystem::path older = filePath;
    older += ".1";
    std::error_code error;
    std::filesystem::rename(filePath, older, error);
    // A file that cannot be moved aside is started afresh rather than left to grow.
    handle = std::fopen(filePath.c_str(), error ? "we" : "ae");
    // Right in both cases: the file is either new after the rename or truncated by the "w" mode.
    size = 0;
}

} // namespace updraft
