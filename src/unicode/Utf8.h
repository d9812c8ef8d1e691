#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace updraft::unicode {

// One code point of strict UTF-8 at `at` (no overlong forms, no surrogates, nothing past
// U+10FFFF) and the bytes it takes; none for a malformed sequence.
struct Decoded {
    char32_t point;
    size_t length;
};
std::optional<Decoded> decodeAt(std::string_view text, size_t at);

// The whole text as code points; none when any of it is not strict UTF-8.
std::optional<std::u32string> decode(std::string_view text);
std::string encode(std::u32string_view points);

} // namespace updraft::unicode
