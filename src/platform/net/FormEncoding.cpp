/*
 * Builds form-urlencoded text byte by byte, so UTF-8 needs no decoding: "é" becomes "%C3%A9".
 */
#include "FormEncoding.h"

namespace updraft {

std::string formEscape(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Unsigned, so that bytes from 0x80 up index the table correctly: 0xC3 gives 12 and 3,
        // "C3".
        auto byte = static_cast<unsigned char>(c);
        bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
                     byte == '*' || byte == '-' || byte == '.' || byte == '_';
        if (plain) {
            out += c;
        } else if (byte == ' ') {
            out += '+';
        } else {
            out += '%';
            out += hex[byte >> 4];
            out += hex[byte & 0x0f];
        }
    }
    return out;
}

std::string formEncode(const std::map<std::string, std::string>& fields) {
    std::string out;
    for (const auto& [key, value] : fields) {
        // Empty only before the first pair, since even a pair of empty strings adds "=".
        if (!out.empty()) out += '&';
        out += formEscape(key);
        out += '=';
        out += formEscape(value);
    }
    return out;
}

} // namespace updraft
