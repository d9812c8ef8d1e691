#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace updraft {

// The URL-safe base64 alphabet ('-' and '_'), without '=' padding.
std::string base64UrlEncode(std::string_view bytes);
// None for a character outside the alphabet, padding, or a length no encoding gives.
std::optional<std::string> base64UrlDecode(std::string_view text);

} // namespace updraft
