/*
 * Answers requests for promotion files out of one folder. A request passes the method check, the
 * prefix and length check, the lookup inside the folder and the table of kinds; only then does the
 * shared file code send it, with the type and caching its kind calls for.
 */
#include "PromoFiles.h"

namespace updraft::server {

namespace {

struct Kind {
    std::string_view extension;
    std::string_view contentType;
    bool isList; // lists change in place: revalidated at every fetch
};

constexpr Kind kinds[] = {
    {".json", "application/json", true}, {".mp4", "video/mp4", false},   {".m4v", "video/mp4", false},
    {".mov", "video/quicktime", false},  {".webm", "video/webm", false}, {".mkv", "video/x-matroska", false},
    {".png", "image/png", false},        {".jpg", "image/jpeg", false},  {".jpeg", "image/jpeg", false},
};

// Returns a pointer into the constant table, valid for the whole run, or null for an extension not
// listed.
const Kind* kindOf(std::string_view name) {
    std::string extension = extensionOf(name);
    for (const Kind& kind : kinds)
        if (extension == kind.extension) return &kind;
    return nullptr;
}

} // namespace

PromoFiles::PromoFiles(const std::filesystem::path& folder) : root(canonicalFolder(folder, "promotion folder")) {}

bool PromoFiles::isPromoPath(std::string_view path) { return path.starts_with(prefix) || path == "/promo"; }

PromoFiles::Answer PromoFiles::answer(const Request& request) const {
    if (request.method != "GET" && request.method != "HEAD")
        return methodRefusal("the promotion files are read with GET or HEAD");
    auto notFound = [] { return fileRefusal(404, "no such promotion file"); };
    if (!request.path.starts_with(prefix) || request.path.size() > maxPathBytes) return notFound();
    auto found = fileInside(root, std::string_view(request.path).substr(prefix.size()));
    // A file of an unlisted kind gets the same 404 as a missing one, so the answer does not reveal
    // that it exists.
    const Kind* kind = found ? kindOf(found->name) : nullptr;
    if (!kind) return notFound();
    FileSending how;
    how.contentType = kind->contentType;
    how.cacheControl = kind->isList ? "no-cache" : "public, max-age=86400";
    how.maxBytes = maxFileBytes;
    return sendFile(found->file, request, how);
}

} // namespace updraft::server
