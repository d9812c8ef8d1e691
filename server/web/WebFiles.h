#pragma once

#include "server/files/FileServing.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace updraft::server {

// The game's web build (--web-root), served read-only at the origin's root: `/` is the page
// (updraft.html) and every other path outside the API, the promotion folder, health and metrics
// names a file of the folder, found as the promotion files are (fileInside: plain names, links
// kept inside).
//
// Only the kinds a web build holds are served (page, script, WebAssembly, packed data, JSON,
// manifest, style sheet, text, pictures), by GET and HEAD. When the request accepts br or gzip
// and the build left X.br or X.gz beside X (no older than X, in whole seconds), that is sent with its
// Content-Encoding and X's type. Every answer carries ETag and Last-Modified (304 on
// If-None-Match and If-Modified-Since) and Vary: Accept-Encoding; the page, its scripts, its
// WebAssembly and its data are revalidated at every load (one build's files must never mix with
// another's), pictures kept for a day; a file whose name carries its content's hash
// ("updraft.3f9a0c1d2e4b5a67.wasm", isVersionedName) is kept for a year as immutable, whatever
// its kind. The page runs threads on shared memory, which browsers
// allow only to a cross-origin isolated page: every file goes with Cross-Origin-Opener-Policy
// and Cross-Origin-Embedder-Policy (the page and its workers' scripts need both) and
// Cross-Origin-Resource-Policy: same-origin. A pure function from a request to an answer; safe
// on any thread.
class WebFiles {
public:
    static constexpr std::string_view page = "updraft.html";
    static constexpr uint64_t maxFileBytes = 256u * 1024u * 1024u;
    static constexpr size_t maxPathBytes = 512;
    static constexpr size_t minHashDigits = 12;

    // True when a dot-separated part of `name` before its extension is a content hash: at least
    // minHashDigits lower-case hexadecimal digits.
    static bool isVersionedName(std::string_view name);

    // Serves `folder`; throws std::runtime_error when it is not a folder or holds no page.
    explicit WebFiles(const std::filesystem::path& folder);

    // True for the paths a web root answers: all but /api/..., /promo/..., /healthz, /readyz,
    // /metrics, /privacy and /terms, which stay the server's own whatever the folder holds.
    static bool isWebPath(std::string_view path);
    FileAnswer answer(const FileRequest& request) const;

    const std::filesystem::path& folder() const { return root; }

private:
    std::filesystem::path root; // canonical
};

} // namespace updraft::server
