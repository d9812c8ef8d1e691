#pragma once

#include <string>
#include <string_view>

namespace updraft {

// The MD5 digest of `bytes`, written as 32 lower-case hexadecimal digits (high nibble first).
std::string md5Hex(std::string_view bytes);

} // namespace updraft
