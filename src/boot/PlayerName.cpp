/*
 * Checks and repairs display names, with one strict UTF-8 decoder beneath both. fault() walks the
 * name code point by code point and returns one of four fixed texts, or an empty string.
 * isRefusal() and shown() recognise those same texts by comparing content, and fitted() passes its
 * result through fault() before returning it.
 */
#include "PlayerName.h"

#include "localisation/LanguageManager.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace updraft {
namespace {

// These texts are also the keys that shown() and isRefusal() match against, so another wording is
// no longer recognised. The 24 in the last one is written out and has to follow maxCharacters.
constexpr const char* notUtf8 = "the name is not valid UTF-8";
constexpr const char* hasControl = "the name holds control characters";
constexpr const char* isEmpty = "the name is empty";
constexpr const char* tooLong = "the name is longer than 24 characters";

// One code point of strict UTF-8 at `at` (no overlong forms, no surrogates), with its length.
std::optional<std::pair<uint32_t, size_t>> codePointAt(std::string_view text, size_t at) {
    auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(at);
    size_t length = lead < 0x80             ? 1
                    : (lead & 0xE0) == 0xC0 ? 2
                    : (lead & 0xF0) == 0xE0 ? 3
                    : (lead & 0xF8) == 0xF0 ? 4
                                            : 0;
    // A sequence cut off by the end of the text is refused here, before its missing bytes are
    // read. The caller must pass a position inside the text.
    if (length == 0 || at + length > text.size()) return std::nullopt;
    if (length == 1) return std::pair<uint32_t, size_t>{lead, 1};
    // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4.
    // For the bytes C3 A9 that leaves 3, and (3 << 6) | 0x29 gives 0xE9.
    uint32_t value = lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return std::nullopt;
        value = (value << 6) | (byte(at + i) & 0x3F);
    }
    // The smallest value that needs each length, indexed by length. C0 80 decodes to 0 in two
    // bytes, below 0x80, and is refused as overlong.
    constexpr std::array<uint32_t, 5> smallest = {0, 0, 0x80, 0x800, 0x10000};
    if (value < smallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
    return std::pair<uint32_t, size_t>{value, length};
}

bool isControl(uint32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029; }

bool isBlank(uint32_t c) { return c == ' ' || c == 0xA0 || c == 0x3000 || (c >= 0x2000 && c <= 0x200B); }

} // namespace

std::string PlayerName::fault(std::string_view name) {
    size_t characters = 0;
    bool onlyBlanks = true;
    for (size_t i = 0; i < name.size();) {
        auto point = codePointAt(name, i);
        if (!point) return notUtf8;
        if (isControl(point->first)) return hasControl;
        if (!isBlank(point->first)) onlyBlanks = false;
        ++characters;
        i += point->second;
    }
    // Tested before the length, so thirty spaces are reported as empty and not as too long.
    if (characters == 0 || onlyBlanks) return isEmpty;
    if (characters > maxCharacters) return tooLong;
    return {};
}

std::string PlayerName::shown(std::string_view text) {
    const std::pair<const char*, const char*> tags[] = {
        {notUtf8, "name.notUtf8"}, {hasControl, "name.control"}, {isEmpty, "name.empty"}, {tooLong, "name.tooLong"}};
    for (const auto& [refusal, tag] : tags)
        if (text == refusal) return LanguageManager::text(tag, text);
    return std::string(text);
}

bool PlayerName::isRefusal(std::string_view text) {
    for (const char* refusal : {notUtf8, hasControl, isEmpty, tooLong})
        if (text == refusal) return true;
    return false;
}

std::string PlayerName::fitted(std::string_view name, std::string_view fallback) {
    struct Piece {
        uint32_t point;
        std::string_view bytes;
    };
    std::vector<Piece> pieces;
    for (size_t i = 0; i < name.size();) {
        auto point = codePointAt(name, i);
        if (!point) {
            // Only one byte is skipped, so decoding resumes at the very next one: FF 41 yields
            // "A".
            ++i;
            continue;
        }
        if (!isControl(point->first)) pieces.push_back({point->first, name.substr(i, point->second)});
        i += point->second;
    }
    size_t first = 0, last = pieces.size();
    while (first < last && isBlank(pieces[first].point)) ++first;
    while (last > first && isBlank(pieces[last - 1].point)) --last;
    std::string kept;
    // Counting starts after the leading blanks, so they use up none of the 24 characters. With 23
    // letters, a space and an "x", the cut keeps the space and the next line removes it, leaving
    // 23.
    for (size_t i = first; i < last && i - first < maxCharacters; ++i) kept += pieces[i].bytes;
    while (!kept.empty() && kept.back() == ' ') kept.pop_back(); // a cut may end on a blank
    if (!fault(kept).empty()) return std::string(fallback);
    return kept;
}

} // namespace updraft
