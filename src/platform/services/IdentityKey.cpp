/*
 * Holds an Ed25519 key pair through OpenSSL and signs identity credentials with it. A key comes
 * from generate() or from raw bytes that privateBytes() gave earlier, and has a single owner that
 * can be moved but not copied. makeIdentityCredential() checks the claim, has
 * identityCredentialMessage() lay out its text, signs that and joins the public key, time and
 * signature into one string.
 */
#include "IdentityKey.h"

#include "platform/services/Base64Url.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace updraft {

struct IdentityKey::Handle {
    EVP_PKEY* key = nullptr;
    // EVP_PKEY_free accepts null, so a Handle whose key was never made can be destroyed too.
    ~Handle() { EVP_PKEY_free(key); }
};

IdentityKey::IdentityKey(std::unique_ptr<Handle> h) : handle(std::move(h)) {}
// The moves and the destructor are defaulted here because Handle is incomplete in the header. A
// moved-from key has a null handle and must not be used to sign or export.
IdentityKey::IdentityKey(IdentityKey&&) noexcept = default;
IdentityKey& IdentityKey::operator=(IdentityKey&&) noexcept = default;
IdentityKey::~IdentityKey() = default;

IdentityKey IdentityKey::generate() {
    auto made = std::make_unique<Handle>();
    EVP_PKEY_CTX* context = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
    // Each step runs only if the one before succeeded. The context is freed before the throw, on
    // success and failure alike; freeing null is allowed.
    bool ok = context && EVP_PKEY_keygen_init(context) == 1 && EVP_PKEY_keygen(context, &made->key) == 1;
    EVP_PKEY_CTX_free(context);
    if (!ok) throw std::runtime_error("cannot make an Ed25519 key pair");
    return IdentityKey(std::move(made));
}

std::optional<IdentityKey> IdentityKey::fromPrivateBytes(std::string_view raw) {
    if (raw.size() != rawSize) return std::nullopt;
    auto made = std::make_unique<Handle>();
    // The private bytes are enough, as OpenSSL derives the public half from them.
    made->key = EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr,
                                             reinterpret_cast<const unsigned char*>(raw.data()), raw.size());
    if (!made->key) return std::nullopt;
    return IdentityKey(std::move(made));
}

std::string IdentityKey::privateBytes() const {
    std::string raw(rawSize, '\0');
    // Goes in as the room in the buffer and comes back as the number of bytes written.
    size_t size = raw.size();
    if (EVP_PKEY_get_raw_private_key(handle->key, reinterpret_cast<unsigned char*>(raw.data()), &size) != 1)
        throw std::runtime_error("cannot read the private key");
    raw.resize(size);
    return raw;
}

std::string IdentityKey::publicBytes() const {
    std::string raw(rawSize, '\0');
    size_t size = raw.size();
    if (EVP_PKEY_get_raw_public_key(handle->key, reinterpret_cast<unsigned char*>(raw.data()), &size) != 1)
        throw std::runtime_error("cannot read the public key");
    raw.resize(size);
    return raw;
}

std::string IdentityKey::sign(std::string_view message) const {
    std::string signature(signatureSize, '\0');
    size_t size = signature.size();
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    // The digest stays null because Ed25519 does its own hashing; for the same reason the message
    // is signed in one call rather than fed in pieces.
    bool ok = context && EVP_DigestSignInit(context, nullptr, nullptr, nullptr, handle->key) == 1 &&
              EVP_DigestSign(context, reinterpret_cast<unsigned char*>(signature.data()), &size,
                             reinterpret_cast<const unsigned char*>(message.data()), message.size()) == 1;
    EVP_MD_CTX_free(context);
    if (!ok || size != signatureSize) throw std::runtime_error("cannot sign with the identity key");
    return signature;
}

std::string identityCredentialMessage(std::string_view platform, std::string_view playerId, long long unixSeconds) {
    // For "desktop", "42" and 100 the text is "updraft-identity-v1\ndesktop\n42\n100", with no
    // line break at the end. A verifier must rebuild it byte for byte, so any change here
    // invalidates the signatures.
    std::string message = "updraft-identity-v1\n";
    message += platform;
    message += '\n';
    message += playerId;
    message += '\n';
    message += std::to_string(unixSeconds);
    return message;
}

std::optional<std::string> makeIdentityCredential(const IdentityKey& key, std::string_view platform,
                                                  std::string_view playerId, long long unixSeconds) {
    // A line break inside either would let one signed text stand for two different claims.
    auto fits = [](std::string_view part) { return !part.empty() && part.find('\n') == std::string_view::npos; };
    // For example, "a" with "b\nc" and "a\nb" with "c" would give the same signed text.
    if (!fits(platform) || !fits(playerId) || unixSeconds < 0) return std::nullopt;
    std::string signature = key.sign(identityCredentialMessage(platform, playerId, unixSeconds));
    // Base64url has no dot, so the dots split the parts cleanly. Platform and playerId are signed
    // but not included, so the verifier must get them separately.
    return "v1.ed25519." + base64UrlEncode(key.publicBytes()) + "." + std::to_string(unixSeconds) + "." +
           base64UrlEncode(signature);
}

} // namespace updraft
