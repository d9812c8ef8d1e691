#pragma once

#include <map>
#include <string>
#include <string_view>

namespace updraft {

// Escapes text with the form-urlencoded rules: ASCII letters, digits and "*-._" stay as they
// are, a blank becomes "+", every other byte becomes "%XX" (upper-case hexadecimal).
std::string formEscape(std::string_view text);

// "key=value" pairs joined by "&", keys and values escaped, in the map's (ascending) key order.
std::string formEncode(const std::map<std::string, std::string>& fields);

} // namespace updraft
