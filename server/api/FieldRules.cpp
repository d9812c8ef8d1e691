/*
 * Checks the form fields the game sends before anything is stored or looked up. Text checks either
 * walk UTF-8 code points, as for names, or single bytes, as for words and ids; progress goes
 * through a JSON parser with a depth limit. The functions keep no state and can be called in any
 * order.
 */
#include "FieldRules.h"

#include <nlohmann/json.hpp>

namespace updraft::server {
namespace {

// Decodes one UTF-8 sequence at `i`; false for malformed, overlong or surrogate forms.
bool nextCodePoint(std::string_view text, size_t& i, uint32_t& codePoint) {
    auto byte = [&](size_t at) { return static_cast<unsigned char>(text[at]); };
    unsigned char first = byte(i);
    size_t length = first < 0x80 ? 1 : (first >> 5) == 0x6 ? 2 : (first >> 4) == 0xe ? 3 : (first >> 3) == 0x1e ? 4 : 0;
    if (length == 0 || i + length > text.size()) return false;
    // Keeps the payload bits of the lead byte. For 0xC3 0xA9 the mask is 0x1f, leaving 3, and the
    // loop then makes (3 << 6) | 0x29 = 0xE9.
    codePoint = length == 1 ? first : first & (0x7f >> length);
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xc0) != 0x80) return false;
        codePoint = (codePoint << 6) | (byte(i + k) & 0x3f);
    }
    static constexpr uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    // Overlong forms fall below the smallest value of their length: 0xC0 0x80 decodes to 0, under
    // 0x80.
    if (codePoint < smallest[length] || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
        return false;
    i += length;
    return true;
}

bool isControl(uint32_t c) { return c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x2028 || c == 0x2029; }
bool isBlank(uint32_t c) { return c == ' ' || c == 0xa0 || c == 0x3000 || (c >= 0x2000 && c <= 0x200b); }

} // namespace

std::string checkName(std::string_view name) {
    size_t characters = 0;
    bool onlyBlanks = true;
    for (size_t i = 0; i < name.size();) {
        uint32_t c = 0;
        if (!nextCodePoint(name, i, c)) return "the name is not valid UTF-8";
        if (isControl(c)) return "the name holds control characters";
        if (!isBlank(c)) onlyBlanks = false;
        ++characters;
    }
    if (characters == 0 || onlyBlanks) return "the name is empty";
    // Code points count, not bytes, so 24 three-byte characters (72 bytes) pass.
    if (characters > maxNameCharacters) return "the name is longer than 24 characters";
    return {};
}

std::optional<int64_t> parseDigits(std::string_view text, int64_t maxValue) {
    // Eighteen digits always fit in int64_t, so the loop cannot overflow before `maxValue` is
    // compared. Leading zeros count towards the eighteen.
    if (text.empty() || text.size() > 18) return std::nullopt;
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value > maxValue) return std::nullopt;
    return value;
}

bool isWord(std::string_view text, size_t maxLength) {
    if (text.empty() || text.size() > maxLength) return false;
    for (char c : text)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

bool isPrintableId(std::string_view text, size_t maxLength) {
    if (text.empty() || text.size() > maxLength) return false;
    for (char c : text)
        if (c <= ' ' || c > '~') return false;
    return true;
}

std::string checkProgress(std::string_view json) {
    if (json.size() > maxProgressBytes) return "the progress is larger than 128 KiB";
    bool tooDeep = false;
    // Once the limit is passed each later event is refused too; the flag, tested first, tells
    // depth apart from bad syntax.
    auto depthCheck = [&](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
        if (depth > maxProgressDepth) tooDeep = true;
        return !tooDeep;
    };
    nlohmann::json parsed = nlohmann::json::parse(json, depthCheck, false);
    if (tooDeep) return "the progress is nested too deeply";
    if (parsed.is_discarded()) return "the progress is not valid JSON";
    if (!parsed.is_object()) return "the progress is not a JSON object";
    return {};
}

} // namespace updraft::server
