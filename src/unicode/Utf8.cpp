/*
 * Converts between UTF-8 and code points. decode walks the text with decodeAt and gives up at the
 * first malformed sequence, so callers get the whole text or nothing.
 */
#include "Utf8.h"

#include <array>

namespace updraft::unicode {

std::optional<Decoded> decodeAt(std::string_view text, size_t at) {
    auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    if (at >= text.size()) return std::nullopt;
    unsigned char lead = byte(at);
    // The lead byte's high bits tell the length; 0 marks a continuation byte or an impossible
    // lead.
    size_t length = lead < 0x80             ? 1
                    : (lead & 0xE0) == 0xC0 ? 2
                    : (lead & 0xF0) == 0xE0 ? 3
                    : (lead & 0xF8) == 0xF0 ? 4
                                            : 0;
    if (length == 0 || at + length > text.size()) return std::nullopt;
    if (length == 1) return Decoded{lead, 1};
    // Keeps the lead's payload bits. For E2 82 AC that is 2, and adding six bits from each
    // following byte gives 0x82, then 0x20AC.
    char32_t value = lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return std::nullopt;
        value = (value << 6) | (byte(at + i) & 0x3F);
    }
    // The least value that needs each length, indexed by length. C0 80 decodes to 0, below 0x80,
    // and is refused as overlong.
    constexpr std::array<char32_t, 5> smallest = {0, 0, 0x80, 0x800, 0x10000};
    if (value < smallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
    return Decoded{value, length};
}

std::optional<std::u32string> decode(std::string_view text) {
    std::u32string points;
    points.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        std::optional<Decoded> one = decodeAt(text, i);
        if (!one) return std::nullopt;
        points.push_back(one->point);
        i += one->length;
    }
    return points;
}

// Picks the shortest form by value, and expects valid code points such as decode yields.
std::string encode(std::u32string_view points) {
    std::string out;
    out.reserve(points.size() * 2);
    for (char32_t c : points) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

} // namespace updraft::unicode
