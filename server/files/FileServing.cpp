/*
 * Turns a request path into a file inside a root folder, and that file into a complete answer.
 * fileInside() checks and resolves the path; sendFile() opens the file, settles the conditional
 * headers first and the range second, and hands the descriptor to a FileBody that reads the chosen
 * bytes on demand. Refusals are built separately by fileRefusal(), so they carry none of the
 * file's own headers unless these are added again.
 */
#include "FileServing.h"

#include "server/http/HttpDate.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace updraft::server {

namespace {

namespace fs = std::filesystem;

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A segment unescaped; nullopt for a broken escape.
std::optional<std::string> unescape(std::string_view segment) {
    // Decodes exactly once: "%2541" becomes the literal text "%41", not "A". An escaped slash does
    // come out as a slash, which is why isPlainSegment() has to look at the result and not at the
    // escaped text.
    std::string out;
    for (size_t i = 0; i < segment.size(); ++i) {
        if (segment[i] != '%') {
            out += segment[i];
            continue;
        }
        // Two digits must follow the percent sign: "%4" has size 2, so 0 + 2 >= 2 and it is
        // refused, while "%41" has size 3 and passes.
        if (i + 2 >= segment.size()) return std::nullopt;
        int high = hexValue(segment[i + 1]), low = hexValue(segment[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

// Refusing the empty name also refuses "a//b", a trailing slash and an empty path. Bytes from 0x80
// up pass, so UTF-8 names work; the cast keeps them from comparing as negative numbers below 0x20.
bool isPlainSegment(const std::string& name) {
    if (name.empty() || name.front() == '.') return false; // ".", "..", hidden files
    return std::none_of(name.begin(), name.end(), [](char c) {
        auto byte = static_cast<unsigned char>(c);
        return c == '/' || c == '\\' || byte < 0x20 || byte == 0x7f;
    });
}

// Is `inner` (canonical) inside `outer` (canonical)?
bool isInside(const fs::path& inner, const fs::path& outer) {
    // Compares whole path components, not characters, so "/srv/web2" is not inside "/srv/web" as a
    // string prefix test would have it. The outer folder itself does not count as inside.
    auto mismatch = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
    return mismatch.first == outer.end() && mismatch.second != inner.end();
}

// Returns Unix seconds, or -1 for text that is not in the "Sun, 06 Nov 1994 08:49:37 GMT" form.
// The weekday is read but not checked.
int64_t parseDate(const std::string& text) {
    std::tm utc{};
    char zone[4] = {};
    char day[4] = {}, month[4] = {};
    if (std::sscanf(text.c_str(), "%3s, %d %3s %d %d:%d:%d %3s", day, &utc.tm_mday, month, &utc.tm_year, &utc.tm_hour,
                    &utc.tm_min, &utc.tm_sec, zone) != 8 ||
        std::string_view(zone) != "GMT")
        return -1;
    static constexpr std::string_view months = "JanFebMarAprMayJunJulAugSepOctNovDec";
    size_t at = months.find(month);
    // A month name must start on a multiple of three, or "anF" would match across two names. "Nov"
    // is found at 30, which gives month 10 counted from 0.
    if (at == std::string_view::npos || at % 3 != 0) return -1;
    utc.tm_mon = static_cast<int>(at / 3);
    utc.tm_year -= 1900;
    return static_cast<int64_t>(timegm(&utc));
}

// Parses "bytes=a-b", "bytes=a-" or "bytes=-n" against a file of `size` bytes. nullopt: no
// range to honour (absent, another unit, several ranges, not readable), so the whole file
// goes; an empty pair with `unsatisfiable`: 416.
struct ByteRange {
    uint64_t first = 0, last = 0;
};
std::optional<ByteRange> parseRange(const std::string& header, uint64_t size, bool& unsatisfiable) {
    unsatisfiable = false;
    std::string_view text = header;
    if (!text.starts_with("bytes=")) return std::nullopt;
    text.remove_prefix(6);
    if (text.find(',') != std::string_view::npos) return std::nullopt;
    size_t dash = text.find('-');
    if (dash == std::string_view::npos) return std::nullopt;
    auto number = [](std::string_view digits) -> std::optional<uint64_t> {
        // Eighteen digits always fit in 64 bits, so the sum below cannot overflow.
        if (digits.empty() || digits.size() > 18) return std::nullopt;
        uint64_t value = 0;
        for (char c : digits) {
            if (c < '0' || c > '9') return std::nullopt;
            value = value * 10 + static_cast<uint64_t>(c - '0');
        }
        return value;
    };
    std::string_view from = text.substr(0, dash), to = text.substr(dash + 1);
    if (from.empty()) {
        auto suffix = number(to);
        if (!suffix) return std::nullopt;
        // A suffix asks for the last n bytes. None can be given for n = 0 or an empty file, and
        // this check also keeps size - 1 from wrapping below.
        if (*suffix == 0 || size == 0) {
            unsatisfiable = true;
            return std::nullopt;
        }
        // A suffix longer than the file means all of it: "bytes=-500" of 200 bytes gives 0 to 199.
        return ByteRange{size - std::min(*suffix, size), size - 1};
    }
    auto first = number(from);
    if (!first) return std::nullopt;
    // An open end borrows the first position just to pass the order check; the return below
    // replaces it with the file's last byte.
    std::optional<uint64_t> last = to.empty() ? first : number(to);
    if (!last || *last < *first) return std::nullopt;
    // Past this check the size is at least 1, so size - 1 is valid. An end beyond the file is cut:
    // "bytes=0-999" of 500 bytes gives 0 to 499.
    if (*first >= size) {
        unsatisfiable = true;
        return std::nullopt;
    }
    return ByteRange{*first, to.empty() ? size - 1 : std::min(*last, size - 1)};
}

// An entity tag that changes with the file's size or modification time, and differs between
// the encodings of one file.
std::string entityTag(uint64_t size, int64_t modifiedNanos, std::string_view encoding) {
    // Both numbers are in hexadecimal: size 1024 and time 255 with "br" give "400-ff-br", quotes
    // included as part of the tag.
    char text[64];
    std::snprintf(text, sizeof text, "%llx-%llx", static_cast<unsigned long long>(size),
                  static_cast<unsigned long long>(modifiedNanos));
    std::string tag = "\"" + std::string(text);
    if (!encoding.empty()) tag += "-" + std::string(encoding);
    return tag + "\"";
}

bool matchesAnyTag(const std::string& header, const std::string& tag) {
    if (header == "*") return true;
    std::string_view rest = header;
    while (!rest.empty()) {
        size_t comma = rest.find(',');
        std::string_view one = rest.substr(0, comma);
        while (!one.empty() && one.front() == ' ') one.remove_prefix(1);
        while (!one.empty() && one.back() == ' ') one.remove_suffix(1);
        // If-None-Match compares weakly, so a tag that came back marked W/ still matches.
        if (one.starts_with("W/")) one.remove_prefix(2);
        if (one == tag) return true;
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    return false;
}

// Closes a descriptor unless it is handed on.
struct OpenDescriptor {
    int descriptor;
    ~OpenDescriptor() {
        if (descriptor >= 0) ::close(descriptor);
    }
    // Leaves -1 behind, so the destructor does not close a descriptor that now has another owner.
    int release() { return std::exchange(descriptor, -1); }
};

} // namespace

// fileInside() compares resolved paths against this result, so a root that is itself a link must
// be resolved here first.
fs::path canonicalFolder(const fs::path& folder, std::string_view what) {
    std::error_code error;
    fs::path root = fs::canonical(folder, error);
    if (error || !fs::is_directory(root, error))
        throw std::runtime_error("the " + std::string(what) + " " + folder.string() + " is not a folder");
    return root;
}

std::optional<FoundFile> fileInside(const fs::path& root, std::string_view escapedPath) {
    fs::path file = root;
    std::string name;
    std::string_view rest = escapedPath;
    while (true) {
        size_t slash = rest.find('/');
        auto segment = unescape(rest.substr(0, slash));
        // Each segment is checked before it is joined. This matters because joining an absolute
        // path with /= would replace the root instead of extending it.
        if (!segment || !isPlainSegment(*segment)) return std::nullopt;
        file /= *segment;
        name = std::move(*segment);
        if (slash == std::string_view::npos) break;
        rest.remove_prefix(slash + 1);
    }
    std::error_code error;
    // Resolving needs the file to exist, so a missing file ends here as nullopt. The inside test
    // must use the resolved path, since a link with a plain name can point anywhere.
    fs::path real = fs::canonical(file, error);
    if (error || !isInside(real, root) || !fs::is_regular_file(real, error)) return std::nullopt;
    return FoundFile{std::move(real), std::move(name)};
}

FileAnswer fileRefusal(int status, std::string_view message) {
    FileAnswer answer;
    answer.status = status;
    answer.contentType = "text/plain; charset=utf-8";
    answer.body = std::string(message) + "\n";
    answer.length = answer.body.size();
    return answer;
}

FileAnswer methodRefusal(std::string_view message) {
    FileAnswer refused = fileRefusal(405, message);
    refused.headers.emplace_back("Allow", "GET, HEAD");
    return refused;
}

std::string extensionOf(std::string_view name) {
    size_t dot = name.rfind('.');
    // A dot in front is not an extension: ".env" gives "", while "Photo.JPG" gives ".jpg" and
    // "a.tar.gz" gives ".gz".
    if (dot == std::string_view::npos || dot == 0) return {};
    std::string out(name.substr(dot));
    std::transform(out.begin(), out.end(), out.begin(),
                   [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    return out;
}

// Takes ownership of the descriptor, which the destructor closes. The range must already lie
// within the file.
FileBody::FileBody(int d, uint64_t offset, uint64_t length) : descriptor(d), at(offset), left(length) {}

FileBody::~FileBody() { ::close(descriptor); }

// Reads at an explicit position, so the descriptor's own offset plays no part. The capacity must
// be above 0: a read of zero bytes while some are still due is reported as -1.
long FileBody::readNext(char* into, size_t capacity) {
    if (left == 0) return 0;
    size_t wanted = static_cast<size_t>(std::min<uint64_t>(capacity, left));
    ssize_t got;
    do {
        got = ::pread(descriptor, into, wanted, static_cast<off_t>(at));
    } while (got < 0 && errno == EINTR);
    // End of file before the promised length has to be a failure, because Content-Length was
    // settled from the size at opening.
    if (got <= 0) return -1; // an error, or the file is shorter than it was
    at += static_cast<uint64_t>(got);
    left -= static_cast<uint64_t>(got);
    return static_cast<long>(got);
}

// Only HEAD is told apart here; any other method gets the file as GET would, so callers have to
// refuse other methods beforehand.
FileAnswer sendFile(const fs::path& file, const FileRequest& request, const FileSending& how) {
    // Opened first and described by its descriptor: the facts sent are those of the bytes sent,
    // even if the file is replaced meanwhile.
    int descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return fileRefusal(errno == ENOENT ? 404 : 500, "no such file");
    // Closes the descriptor on every early return below, including 304, 416 and HEAD.
    OpenDescriptor opened{descriptor};
    struct stat facts {};
    if (::fstat(descriptor, &facts) != 0) return fileRefusal(500, "the file cannot be read");
    auto size = static_cast<uint64_t>(facts.st_size);
    int64_t modifiedSeconds = facts.st_mtim.tv_sec;
    int64_t modifiedNanos = modifiedSeconds * 1000000000 + facts.st_mtim.tv_nsec;
    if (size > how.maxBytes) return fileRefusal(500, "the file is too large to serve");

    FileAnswer answer;
    answer.contentType = std::string(how.contentType);
    std::string tag = entityTag(size, modifiedNanos, how.contentEncoding);
    answer.headers.emplace_back("ETag", tag);
    answer.headers.emplace_back("Last-Modified", httpDate(modifiedSeconds));
    answer.headers.emplace_back("Cache-Control", std::string(how.cacheControl));
    answer.headers.emplace_back("Accept-Ranges", "bytes");
    answer.headers.emplace_back("X-Content-Type-Options", "nosniff");
    if (!how.contentEncoding.empty()) answer.headers.emplace_back("Content-Encoding", std::string(how.contentEncoding));
    answer.headers.insert(answer.headers.end(), how.headers.begin(), how.headers.end());

    bool notModified = false;
    // If-None-Match decides alone when present. The date has only whole seconds, so it could miss
    // a second change within the same second.
    if (!request.ifNoneMatch.empty()) {
        notModified = matchesAnyTag(request.ifNoneMatch, tag);
    } else if (!request.ifModifiedSince.empty()) {
        int64_t since = parseDate(request.ifModifiedSince);
        // A date that cannot be parsed is -1 and never yields a 304; the request goes on as if it
        // had no condition.
        notModified = since >= 0 && modifiedSeconds <= since;
    }
    if (notModified) {
        answer.status = 304;
        return answer;
    }

    uint64_t first = 0, count = size;
    // A range is honoured only if the client's partial copy is of this very version. If-Range is
    // compared with the exact tag, so a date there means the whole file is sent.
    bool useRange = !request.range.empty() && (request.ifRange.empty() || request.ifRange == tag);
    if (useRange) {
        bool unsatisfiable = false;
        auto range = parseRange(request.range, size, unsatisfiable);
        // The refusal replaces the answer built so far, so the caller's headers are added again,
        // and the size tells the client which ranges exist.
        if (unsatisfiable) {
            FileAnswer refused = fileRefusal(416, "the range lies past the end of the file");
            refused.headers.emplace_back("Content-Range", "bytes */" + std::to_string(size));
            refused.headers.insert(refused.headers.end(), how.headers.begin(), how.headers.end());
            return refused;
        }
        if (range) {
            first = range->first;
            // Both ends are inclusive, so 0 to 499 is 500 bytes.
            count = range->last - range->first + 1;
            answer.status = 206;
            answer.headers.emplace_back("Content-Range", "bytes " + std::to_string(range->first) + "-" +
                                                             std::to_string(range->last) + "/" + std::to_string(size));
        }
    }
    // Set before the HEAD return, so HEAD reports the length of the range or file that GET would
    // send.
    answer.length = count;
    if (request.method == "HEAD") return answer;
    answer.file = std::make_shared<FileBody>(opened.release(), first, count);
    return answer;
}

} // namespace updraft::server
