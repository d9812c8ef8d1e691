#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace updraft::server {

// The shapes of the fields the game sends. Each check answers with an empty text when the
// value is acceptable and otherwise with the reason, which is shown to the client. Display
// names follow DisplayName (unicode/), the rule the game's name fields share.

constexpr size_t maxProgressBytes = 128 * 1024;
constexpr int maxProgressDepth = 16;

// A decimal number of digits only (no sign, no blanks), at most `maxValue`.
std::optional<int64_t> parseDigits(std::string_view text, int64_t maxValue);
// Lower-case letters, digits and "_", 1 to `maxLength` characters (modes, platforms, keys).
bool isWord(std::string_view text, size_t maxLength);
// Printable ASCII without blanks, 1 to `maxLength` characters (platform ids, push ids).
bool isPrintableId(std::string_view text, size_t maxLength);
// The progress record: a JSON object of at most 128 KiB nested at most 16 levels deep.
std::string checkProgress(std::string_view json);

} // namespace updraft::server
