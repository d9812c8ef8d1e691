/*
 * Tests and rewrites names and links byte by byte, keeping no state between calls. isAssetFileName
 * first applies isPlainFileName and then looks at the extension. The other helpers bring names
 * into a comparable form or into a form fit for a URL.
 */
#include "PromoNames.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>

namespace updraft::promo {

namespace {

std::string lowerCase(std::string_view text) {
    std::string out(text);
    // The cast matters: tolower is undefined for negative values, which a plain char above 0x7f
    // can have.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    return out;
}

bool endsWithAnyOf(std::string_view name, std::initializer_list<std::string_view> extensions) {
    std::string lower = lowerCase(name);
    // The name has to be longer than the extension, so an extension alone does not pass.
    return std::any_of(extensions.begin(), extensions.end(),
                       [&lower](std::string_view e) { return lower.size() > e.size() && lower.ends_with(e); });
}

bool isBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

} // namespace

bool isPlainFileName(std::string_view name) {
    if (name.empty() || name.size() > maxFileNameBytes) return false;
    // Two dots are refused anywhere, so "clip..mp4" fails as well as "../clip.mp4".
    if (name.front() == '.' || name.find("..") != std::string_view::npos) return false;
    return std::none_of(name.begin(), name.end(), [](char c) {
        auto byte = static_cast<unsigned char>(c);
        // A space (0x20) passes here, whereas isStoreLink refuses it.
        return c == '/' || c == '\\' || byte < 0x20 || byte == 0x7f;
    });
}

bool isAssetFileName(std::string_view name, AssetType type) {
    if (!isPlainFileName(name)) return false;
    if (type == AssetType::video) return endsWithAnyOf(name, {".mp4", ".m4v", ".mov", ".webm", ".mkv"});
    return endsWithAnyOf(name, {".png", ".jpg", ".jpeg"});
}

bool isStoreLink(std::string_view url) {
    // Schemes in lower case, as the desktop's opener takes them.
    size_t scheme = url.starts_with("https://") ? 8 : url.starts_with("http://") ? 7 : 0;
    // Zero means neither scheme matched; an equal length means nothing follows the scheme.
    if (scheme == 0 || url.size() <= scheme) return false;
    char first = url[scheme];
    // One of these right after the scheme would mean an empty host.
    if (first == '/' || first == '?' || first == '#' || first == ':') return false;
    return std::none_of(url.begin(), url.end(), [](char c) {
        auto byte = static_cast<unsigned char>(c);
        return byte <= 0x20 || byte == 0x7f;
    });
}

std::string lowerWithoutBlanks(std::string_view text) {
    std::string out;
    for (char c : text)
        if (!isBlank(c)) out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string folderKey(std::string_view folderName) { return lowerWithoutBlanks(folderName); }

std::string escapeSegment(std::string_view segment) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : segment) {
        auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += c;
        } else {
            out += '%';
            // The high half of the byte comes first: a space, 0x20, becomes "%20" and a slash,
            // 0x2F, becomes "%2F".
            out += hex[byte >> 4];
            out += hex[byte & 15];
        }
    }
    return out;
}

} // namespace updraft::promo
