#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace updraft::server {

// What the file-serving components (the promotion folder, the web build) need of a request.
struct FileRequest {
    std::string method; // GET or HEAD are served
    std::string path;   // still escaped, without the query
    std::string range;  // the request's headers, empty when absent
    std::string ifRange;
    std::string ifNoneMatch;
    std::string ifModifiedSince;
    std::string acceptEncoding;
};

// The part of an open file an answer sends, read piece by piece as the client takes it, so a
// large file never sits whole in memory.
class FileBody {
public:
    FileBody(int descriptor, uint64_t offset, uint64_t length);
    ~FileBody();
    FileBody(const FileBody&) = delete;
    FileBody& operator=(const FileBody&) = delete;

    // Reads the next piece into `into` (at most `capacity` bytes): the count read, 0 once every
    // byte is read, -1 when the file cannot be read (or shrank since it was opened).
    long readNext(char* into, size_t capacity);
    uint64_t remaining() const { return left; }

private:
    int descriptor;
    uint64_t at;
    uint64_t left;
};

// A file's answer, headers and all; HttpServer writes it as it stands.
struct FileAnswer {
    int status = 200;
    std::string contentType;
    std::vector<std::pair<std::string, std::string>> headers; // besides Content-Type/Length
    std::string body;                                         // a refusal's text; empty for HEAD, 304 and served files
    std::shared_ptr<FileBody> file;                           // a served file's bytes for GET; null otherwise
    uint64_t length = 0; // Content-Length: the body's, or what a GET would send for HEAD
};

// How one file is sent.
struct FileSending {
    std::string_view contentType;
    std::string_view cacheControl;
    std::string_view contentEncoding; // the file's own encoding ("br", "gzip"); empty: none
    // Sent on every answer for the file, 304 included.
    std::vector<std::pair<std::string, std::string>> headers;
    uint64_t maxBytes = 64u * 1024u * 1024u; // larger files are refused (500), never half sent
};

// The folder's canonical path; throws std::runtime_error ("the <what> <folder> is not a folder").
std::filesystem::path canonicalFolder(const std::filesystem::path& folder, std::string_view what);

// A file found for a request: where it is, links resolved, and the name it was asked for
// (unescaped), which decides its kind.
struct FoundFile {
    std::filesystem::path file;
    std::string name;
};

// The regular file that `escapedPath` (relative, "a/b.png", still escaped) names inside `root`
// (canonical), or nullopt. Every segment must be a plain name once unescaped (no "..", no
// separator, no control byte, no hidden file), so no spelling climbs out; links are followed,
// but the file they reach must still lie inside `root`.
std::optional<FoundFile> fileInside(const std::filesystem::path& root, std::string_view escapedPath);

// The answer for `file` (a FoundFile's): ETag and Last-Modified, If-None-Match and
// If-Modified-Since (304), single byte ranges (206, 416; If-Range), Cache-Control and nosniff.
// HEAD gets the headers and the length a GET would send; a GET gets the open file in `file`.
FileAnswer sendFile(const std::filesystem::path& file, const FileRequest& request, const FileSending& how);

// A short plain-text answer for refused requests.
FileAnswer fileRefusal(int status, std::string_view message);
// 405 for a method other than GET and HEAD, with Allow.
FileAnswer methodRefusal(std::string_view message);

// The lower-case extension of a file name, dot included ("" when it has none, or is all extension).
std::string extensionOf(std::string_view name);

} // namespace updraft::server
