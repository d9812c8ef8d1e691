/*
 * Splits form text into pairs and decodes each key and value into a map ordered by key. The first
 * fault ends the reading, so callers never see a partial result. Splitting comes before decoding,
 * which lets an escaped "&" or "=" be part of a value.
 */
#include "Form.h"

namespace updraft::server {
namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool decode(std::string_view text, std::string& out) {
    out.clear();
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%') {
            // A digit cut off by the end of the text counts as invalid, so "%4" fails while "%41"
            // gives 4 * 16 + 1 = 65, "A".
            int high = i + 1 < text.size() ? hexValue(text[i + 1]) : -1;
            int low = i + 2 < text.size() ? hexValue(text[i + 2]) : -1;
            if (high < 0 || low < 0) return false;
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            out += c;
        }
    }
    return true;
}

} // namespace

std::optional<Fields> parseForm(std::string_view text, std::string& error, size_t maxFields) {
    Fields fields;
    if (text.empty()) return fields;
    size_t start = 0;
    // The bound is inclusive so that a trailing "&" is noticed: "a=1&" leaves start at 4, the
    // size, and the empty pair there is refused.
    while (start <= text.size()) {
        size_t end = text.find('&', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view pair = text.substr(start, end - start);
        size_t equals = pair.find('=');
        if (pair.empty() || equals == std::string_view::npos || equals == 0) {
            error = "malformed form field";
            return std::nullopt;
        }
        std::string key, value;
        if (!decode(pair.substr(0, equals), key) || !decode(pair.substr(equals + 1), value)) {
            error = "malformed escape in form field";
            return std::nullopt;
        }
        if (fields.size() >= maxFields) {
            error = "too many form fields";
            return std::nullopt;
        }
        if (!fields.emplace(std::move(key), std::move(value)).second) {
            error = "a form field appears more than once";
            return std::nullopt;
        }
        start = end + 1;
    }
    return fields;
}

} // namespace updraft::server
