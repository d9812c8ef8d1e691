/*
 * Wraps OpenSSL for random tokens, digests, comparison and Ed25519 signatures, and adds a strict
 * base64url decoder. Bad input gives false or nullopt, while a failing digest or random source
 * throws.
 */
#include "Crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace updraft::server {
namespace {

std::string hex(const unsigned char* bytes, size_t size) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 0x0f];
    }
    return out;
}

// Returns raw bytes, which may include zeros, so use the string's size and not its C string.
std::string digest(const EVP_MD* type, std::string_view text) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(text.data(), text.size(), out, &size, type, nullptr) != 1) throw std::runtime_error("digest failed");
    return std::string(reinterpret_cast<const char*>(out), size);
}

} // namespace

// The text is twice as long as the byte count.
std::string randomHex(size_t bytes) {
    std::vector<unsigned char> buffer(bytes);
    if (RAND_bytes(buffer.data(), static_cast<int>(buffer.size())) != 1)
        throw std::runtime_error("no random bytes available");
    return hex(buffer.data(), buffer.size());
}

std::string newToken() { return randomHex(32); }

// Checks only the form that newToken() produces, 32 bytes as 64 lowercase hex digits, not whether
// the token exists.
bool looksLikeToken(std::string_view text) {
    if (text.size() != 64) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// Gives 32 raw bytes, unlike md5Hex, which returns hex text.
std::string sha256(std::string_view text) { return digest(EVP_sha256(), text); }

std::string md5Hex(std::string_view text) {
    std::string raw = digest(EVP_md5(), text);
    return hex(reinterpret_cast<const unsigned char*>(raw.data()), raw.size());
}

// Differing lengths return early, so only the contents are compared in constant time.
bool constantTimeEquals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::optional<std::string> decodeBase64Url(std::string_view text) {
    auto valueOf = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '-') return 62;
        if (c == '_') return 63;
        return -1;
    };
    // One character left over carries 6 bits, too few for a byte. Padding is refused too, as "="
    // has no value.
    if (text.size() % 4 == 1) return std::nullopt;
    std::string out;
    out.reserve(text.size() * 3 / 4);
    uint32_t bits = 0;
    int count = 0;
    for (char c : text) {
        int value = valueOf(c);
        if (value < 0) return std::nullopt;
        // Old bits shift out at the top, and only the lowest `count` are still unread. "TWE" gives
        // "Ma" with two zero bits left; "TWF" leaves 01 and is refused.
        bits = (bits << 6) | static_cast<uint32_t>(value);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out += static_cast<char>((bits >> count) & 0xff);
        }
    }
    // The unused low bits of the last character must be zero, so each value has one spelling.
    if (count > 0 && (bits & ((1u << count) - 1)) != 0) return std::nullopt;
    return out;
}

bool verifyEd25519(std::string_view publicKey, std::string_view message, std::string_view signature) {
    if (publicKey.size() != 32 || signature.size() != 64) return false;
    EVP_PKEY* key = EVP_PKEY_new_raw_public_key(
        EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(publicKey.data()), publicKey.size());
    if (!key) return false;
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    // Ed25519 does its own hashing, so no digest is named. Comparing with 1 also turns OpenSSL's
    // negative error codes into false.
    bool valid = context && EVP_DigestVerifyInit(context, nullptr, nullptr, nullptr, key) == 1 &&
                 EVP_DigestVerify(context, reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
                                  reinterpret_cast<const unsigned char*>(message.data()), message.size()) == 1;
    EVP_MD_CTX_free(context);
    EVP_PKEY_free(key);
    return valid;
}

} // namespace updraft::server
