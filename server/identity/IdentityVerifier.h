#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace updraft::server {

// What a sign-in claims: "I am platform_id on platform", with the credential that proves it.
struct IdentityClaim {
    std::string platform;
    std::string platformId;
    std::string credential; // the whole "identity_proof" field
    int64_t now = 0;        // the server's Unix seconds
};

// A claim a verifier accepted. `pinnedKey` is the public key the credential was made with when
// the scheme relies on trust on first use (the store ties it to the identity the first time and
// wants the same key afterwards); it is empty when the platform itself vouches for the player.
struct VerifiedIdentity {
    std::string scheme;
    std::string pinnedKey;
};

// Checks credentials of one scheme (the second dot-separated part of a credential: "v1.<scheme>.").
// A platform's verifier (a phone's game-services sign-in token checked with its issuer's keys,
// say) implements this and is added to IdentityVerifiers.
class IdentityVerifier {
public:
    virtual ~IdentityVerifier() = default;
    virtual std::string_view scheme() const = 0;
    // The verified identity, or nullopt with `error` saying why the credential is refused.
    virtual std::optional<VerifiedIdentity> verify(const IdentityClaim& claim, std::string& error) const = 0;
};

} // namespace updraft::server
