#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace updraft::server {

// The promotion folder (--promo-dir), served read-only under /promo/ in the layout the game's
// promotion component fetches: /promo/<game id>/<game id>.json (the list of promoted games),
// /promo/global.json, and per promoted game /promo/<folder>/video/<clip> and
// /promo/<folder>/image/<picture>, which is the folder's own layout on disk.
//
// Only files of the kinds the game fetches are served (JSON, MP4/M4V/MOV/WebM/Matroska clips,
// PNG/JPEG pictures), only by GET and HEAD, and only from inside the folder: every segment of
// the path is a plain name once unescaped (no "..", no separator, no hidden file), and the
// file, its links resolved, must still lie inside the folder. Answers carry their content type,
// an ETag and Last-Modified (If-None-Match and If-Modified-Since answer 304), Cache-Control
// (lists are revalidated, clips and pictures kept for a day) and single byte ranges (206,
// 416). Like GameApi, a pure function from a request to an answer; safe on any thread.
class PromoFiles {
public:
    static constexpr std::string_view prefix = "/promo/";
    static constexpr uint64_t maxFileBytes = 64u * 1024u * 1024u;
    static constexpr size_t maxPathBytes = 512;

    struct Request {
        std::string method; // GET or HEAD
        std::string path;   // still escaped, without the query
        std::string range;  // the request's headers, empty when absent
        std::string ifRange;
        std::string ifNoneMatch;
        std::string ifModifiedSince;
    };

    struct Answer {
        int status = 200;
        std::string contentType;
        std::vector<std::pair<std::string, std::string>> headers; // besides Content-Type/Length
        std::string body;                                         // empty for HEAD and 304
        uint64_t length = 0; // Content-Length: the body's, or what a GET would send for HEAD
    };

    // Serves `folder`; throws std::runtime_error when it is not a folder.
    explicit PromoFiles(const std::filesystem::path& folder);

    // True for paths this component answers (everything under /promo/).
    static bool isPromoPath(std::string_view path);
    Answer answer(const Request& request) const;

    const std::filesystem::path& folder() const { return root; }

private:
    std::filesystem::path root; // canonical
};

} // namespace updraft::server
