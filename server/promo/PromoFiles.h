#pragma once

#include "server/files/FileServing.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace updraft::server {

// The promotion folder (--promo-dir), served read-only under /promo/ in the layout the game's
// promotion component fetches: /promo/<game id>/<game id>.json (the list of promoted games),
// /promo/global.json, and per promoted game /promo/<folder>/video/<clip> and
// /promo/<folder>/image/<picture>, which is the folder's own layout on disk.
//
// Only files of the kinds the game fetches are served (JSON, MP4/M4V/MOV/WebM/Matroska clips,
// PNG/JPEG pictures), only by GET and HEAD, and only from inside the folder (fileInside: plain
// names, links kept inside). Answers carry their content type, an ETag and Last-Modified
// (If-None-Match and If-Modified-Since answer 304), Cache-Control (lists are revalidated, clips
// and pictures kept for a day) and single byte ranges (206, 416). Like GameApi, a pure function
// from a request to an answer; safe on any thread.
class PromoFiles {
public:
    static constexpr std::string_view prefix = "/promo/";
    static constexpr uint64_t maxFileBytes = 64u * 1024u * 1024u;
    static constexpr size_t maxPathBytes = 512;

    using Request = FileRequest;
    using Answer = FileAnswer;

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
