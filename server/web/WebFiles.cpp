#include "WebFiles.h"

#include "server/promo/PromoFiles.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <system_error>

namespace updraft::server {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view revalidated = "no-cache";
constexpr std::string_view keptADay = "public, max-age=86400";
// A file whose name carries its content's hash never changes under that name.
constexpr std::string_view keptForGood = "public, max-age=31536000, immutable";

struct Kind {
    std::string_view extension;
    std::string_view contentType;
    std::string_view cacheControl;
};

// The page, its scripts, WebAssembly and data change together with every build: revalidated,
// unless their names carry their content's hash (isVersionedName).
constexpr Kind kinds[] = {
    {".html", "text/html; charset=utf-8", revalidated},
    {".js", "text/javascript", revalidated},
    {".wasm", "application/wasm", revalidated},
    {".data", "application/octet-stream", revalidated},
    {".json", "application/json", revalidated},
    {".webmanifest", "application/manifest+json", revalidated},
    {".css", "text/css", revalidated},
    {".txt", "text/plain; charset=utf-8", revalidated},
    {".png", "image/png", keptADay},
    {".svg", "image/svg+xml", keptADay},
    {".ico", "image/x-icon", keptADay},
};

// Null for an extension the table lacks, which answer turns into a 404: a new kind of file is
// served only once it has a row above.
const Kind* kindOf(std::string_view name) {
    std::string extension = extensionOf(name);
    for (const Kind& kind : kinds)
        if (extension == kind.extension) return &kind;
    return nullptr;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// The cast to unsigned char matters: header bytes above 127 can be negative as char, and
// std::tolower is undefined for those.
std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    return out;
}

// How much an Accept-Encoding header wants `coding` (its q value; 0: not at all). A coding it
// does not name gets the value of "*", or 0.
double acceptance(std::string_view header, std::string_view coding, std::string_view alias = {}) {
    // Kept apart so that the order of the header does not matter: in "*;q=0.5, br;q=0" br gets 0,
    // its own value, while gzip falls back to 0.5.
    std::optional<double> named, wildcard;
    while (!header.empty()) {
        size_t comma = header.find(',');
        std::string_view item = header.substr(0, comma);
        // The last item has no comma. Without this test npos + 1 would wrap to 0 and the loop
        // would never end.
        header = comma == std::string_view::npos ? std::string_view() : header.substr(comma + 1);
        size_t semicolon = item.find(';');
        std::string name = lower(trimmed(item.substr(0, semicolon)));
        double quality = 1;
        if (semicolon != std::string_view::npos) {
            std::string parameter = lower(trimmed(item.substr(semicolon + 1)));
            if (parameter.starts_with("q=")) {
                char* end = nullptr;
                quality = std::strtod(parameter.c_str() + 2, &end);
                // A q without a readable number counts as a refusal, so "br;q=" gives 0, while
                // "br" alone keeps the 1 set above.
                if (end == parameter.c_str() + 2 || quality < 0) quality = 0;
            }
        }
        if (name == coding || (!alias.empty() && name == alias))
            named = quality;
        else if (name == "*")
            wildcard = quality;
    }
    return named.value_or(wildcard.value_or(0));
}

// A precompressed sibling is used only when it is at least as new as the file: a stale one
// would send an older build's bytes under the new build's name. Compared in whole seconds: the
// compressors copy the file's time onto their output in whole seconds, so a copy made from the
// file is a fraction of a second "older" than it.
bool isCurrentSibling(const fs::path& sibling, const fs::path& file) {
    std::error_code error;
    auto siblingTime = fs::last_write_time(sibling, error);
    if (error) return false;
    auto fileTime = fs::last_write_time(file, error);
    if (error) return false;
    using std::chrono::floor, std::chrono::seconds;
    return floor<seconds>(siblingTime) >= floor<seconds>(fileTime);
}

} // namespace

bool WebFiles::isVersionedName(std::string_view name) {
    size_t start = name.find('.');
    while (start != std::string_view::npos) {
        size_t end = name.find('.', start + 1);
        if (end == std::string_view::npos) return false; // the extension
        std::string_view segment = name.substr(start + 1, end - start - 1);
        bool hex = std::all_of(segment.begin(), segment.end(),
                               [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
        if (hex && segment.size() >= minHashDigits) return true;
        start = end;
    }
    return false;
}

// The page is looked for at construction, so a wrong folder fails at startup rather than as a 404
// on every visit.
WebFiles::WebFiles(const fs::path& folder) : root(canonicalFolder(folder, "web root")) {
    if (!fileInside(root, page))
        throw std::runtime_error("the web root " + folder.string() + " holds no " + std::string(page) +
                                 " (is it the web build's output folder?)");
}

bool WebFiles::isWebPath(std::string_view path) {
    return !(path == "/api" || path.starts_with("/api/") || PromoFiles::isPromoPath(path) || path == "/healthz" ||
             path == "/readyz" || path == "/metrics" || path == "/privacy" || path == "/terms");
}

FileAnswer WebFiles::answer(const FileRequest& request) const {
    if (request.method != "GET" && request.method != "HEAD")
        return methodRefusal("the game's files are read with GET or HEAD");
    auto notFound = [] { return fileRefusal(404, "no such file"); };
    if (!request.path.starts_with("/") || request.path.size() > maxPathBytes) return notFound();
    std::string path = request.path == "/" ? std::string(page) : request.path.substr(1);
    auto found = fileInside(root, path);
    const Kind* kind = found ? kindOf(found->name) : nullptr;
    if (!kind) return notFound();

    FileSending how;
    how.contentType = kind->contentType;
    how.cacheControl = isVersionedName(found->name) ? keptForGood : kind->cacheControl;
    how.maxBytes = maxFileBytes;
    how.headers = {
        {"Vary", "Accept-Encoding"},
        {"Cross-Origin-Opener-Policy", "same-origin"},
        {"Cross-Origin-Embedder-Policy", "require-corp"},
        {"Cross-Origin-Resource-Policy", "same-origin"},
    };

    // br packs tighter than gzip: it goes first unless the client prefers gzip.
    struct Encoding {
        std::string_view name, suffix;
        double wanted;
    };
    Encoding encodings[] = {{"br", ".br", acceptance(request.acceptEncoding, "br")},
                            {"gzip", ".gz", acceptance(request.acceptEncoding, "gzip", "x-gzip")}};
    if (encodings[1].wanted > encodings[0].wanted) std::swap(encodings[0], encodings[1]);
    for (const Encoding& encoding : encodings) {
        if (encoding.wanted <= 0) continue;
        auto sibling = fileInside(root, path + std::string(encoding.suffix));
        if (!sibling || !isCurrentSibling(sibling->file, found->file)) continue;
        how.contentEncoding = encoding.name;
        return sendFile(sibling->file, request, how);
    }
    return sendFile(found->file, request, how);
}

} // namespace updraft::server
