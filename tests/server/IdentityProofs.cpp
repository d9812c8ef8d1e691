/*
 * Makes Ed25519 key pairs with OpenSSL and signs identity proofs for the tests. A proof is a text
 * of five parts joined by dots, carrying the public key and the signature in URL-safe base64 next
 * to the signing time. The signature covers platform, id and time, so changing any of them
 * afterwards makes the proof invalid. OpenSSL failures are thrown, so a test never goes on with a
 * half-made proof.
 */
#include "IdentityProofs.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace updraft::server::test {

// Defined here so that the header needs no OpenSSL types. The pair is a raw pointer, which the
// destructor of TestIdentityKey frees.
struct TestIdentityKey::Key {
    EVP_PKEY* pair = nullptr;
};

// Writes six bits per letter and no padding: the bytes FF EF split into 63, 62 and 60 and give
// "_-8".
std::string base64Url(const std::string& bytes) {
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    uint32_t bits = 0;
    int count = 0;
    for (unsigned char c : bytes) {
        // At most 4 bits wait from the byte before, so no more than 12 are in use; older ones
        // shift out at the top harmlessly.
        bits = (bits << 8) | c;
        count += 8;
        while (count >= 6) {
            count -= 6;
            out += alphabet[(bits >> count) & 63];
        }
    }
    // The last 2 or 4 bits are filled up with zeros on the right.
    if (count > 0) out += alphabet[(bits << (6 - count)) & 63];
    return out;
}

TestIdentityKey::TestIdentityKey() : key(std::make_unique<Key>()) {
    EVP_PKEY_CTX* context = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
    if (!context || EVP_PKEY_keygen_init(context) != 1 || EVP_PKEY_keygen(context, &key->pair) != 1)
        throw std::runtime_error("cannot make an ed25519 key");
    EVP_PKEY_CTX_free(context);
}

TestIdentityKey::~TestIdentityKey() { EVP_PKEY_free(key->pair); }

std::string TestIdentityKey::publicKey() const {
    unsigned char raw[32];
    // Goes in as the room in the buffer and comes back as the number of bytes written.
    size_t size = sizeof raw;
    if (EVP_PKEY_get_raw_public_key(key->pair, raw, &size) != 1) throw std::runtime_error("no public key");
    return std::string(reinterpret_cast<char*>(raw), size);
}

std::string TestIdentityKey::proof(const std::string& platform, const std::string& platformId, int64_t seconds) const {
    std::string message = "updraft-identity-v1\n" + platform + "\n" + platformId + "\n" + std::to_string(seconds);
    unsigned char signature[64];
    size_t size = sizeof signature;
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    // Ed25519 does its own hashing, so no digest is named, and OpenSSL signs the message in a
    // single call. The result is kept so that the context is freed before a failure throws.
    bool signedOk = EVP_DigestSignInit(context, nullptr, nullptr, nullptr, key->pair) == 1 &&
                    EVP_DigestSign(context, signature, &size, reinterpret_cast<const unsigned char*>(message.data()),
                                   message.size()) == 1;
    EVP_MD_CTX_free(context);
    if (!signedOk) throw std::runtime_error("cannot sign");
    return "v1.ed25519." + base64Url(publicKey()) + "." + std::to_string(seconds) + "." +
           base64Url(std::string(reinterpret_cast<char*>(signature), size));
}

} // namespace updraft::server::test
