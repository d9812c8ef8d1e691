#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace updraft::server {

using Fields = std::map<std::string, std::string>;

// Reads form-urlencoded text ("a=1&b=2", as a body or a query) strictly: every pair has a
// key and "=", "+" is a blank, "%" takes exactly two hexadecimal digits, a key may appear
// only once and at most `maxFields` pairs are read. Empty text is no fields. On a fault the
// result is empty and `error` says what was wrong.
std::optional<Fields> parseForm(std::string_view text, std::string& error, size_t maxFields = 16);

} // namespace updraft::server
