#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace updraft {

// An Ed25519 key pair that proves the local game-services identity to the backend.
class IdentityKey {
public:
    static constexpr size_t rawSize = 32; // private and public key bytes
    static constexpr size_t signatureSize = 64;

    // A fresh key pair from the system's random generator; throws when OpenSSL cannot make one.
    static IdentityKey generate();
    // The pair from its 32 raw private bytes; none when they are not a key.
    static std::optional<IdentityKey> fromPrivateBytes(std::string_view raw);

    IdentityKey(IdentityKey&&) noexcept;
    IdentityKey& operator=(IdentityKey&&) noexcept;
    ~IdentityKey();

    std::string privateBytes() const;
    std::string publicBytes() const;
    // The 64-byte signature of message.
    std::string sign(std::string_view message) const;

private:
    struct Handle;
    explicit IdentityKey(std::unique_ptr<Handle> handle);
    std::unique_ptr<Handle> handle;
};

// The proof of identity the backend verifies:
//   "v1.ed25519." base64url(public key) "." unixSeconds "." base64url(signature)
// where the signature covers "updraft-identity-v1\n" platform "\n" playerId "\n" unixSeconds.
// None when platform or playerId is empty or holds a line break, or the time is negative.
std::optional<std::string> makeIdentityCredential(const IdentityKey& key, std::string_view platform,
                                                  std::string_view playerId, long long unixSeconds);
// The signed text of a credential, exactly as makeIdentityCredential signs it.
std::string identityCredentialMessage(std::string_view platform, std::string_view playerId, long long unixSeconds);

} // namespace updraft
