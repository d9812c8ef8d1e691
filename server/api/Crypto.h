#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace updraft::server {

// `bytes` random bytes from the operating system's generator, as lower-case hexadecimal.
std::string randomHex(size_t bytes);
// A new bearer token: 32 random bytes (256 bits) as 64 hexadecimal digits.
std::string newToken();
// True for text shaped like a token from newToken().
bool looksLikeToken(std::string_view text);
// The raw SHA-256 digest (32 bytes); tokens are stored only in this form.
std::string sha256(std::string_view text);
// The MD5 digest as 32 lower-case hexadecimal digits.
std::string md5Hex(std::string_view text);
// Compares without an early exit, so the time taken says nothing about where texts differ.
bool constantTimeEquals(std::string_view a, std::string_view b);
// Decodes base64url without padding (RFC 4648 section 5); nullopt for any other character,
// padding, or a length no encoding produces.
std::optional<std::string> decodeBase64Url(std::string_view text);
// True when `signature` (64 bytes) is a valid Ed25519 signature of `message` by `publicKey`
// (32 raw bytes).
bool verifyEd25519(std::string_view publicKey, std::string_view message, std::string_view signature);

} // namespace updraft::server
