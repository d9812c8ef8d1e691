#pragma once

#include "server/identity/IdentityVerifier.h"

namespace updraft::server {

// The desktop game's credential: a key pair made once with the identity, the public half sent
// along and pinned on first use.
//   v1.ed25519.<public key: 32 bytes, base64url>.<unix seconds>.<signature: 64 bytes, base64url>
// The signature covers "updraft-identity-v1\n" + platform + "\n" + platform_id + "\n" + seconds,
// and the seconds must lie within `windowSeconds` of the server's clock.
class Ed25519IdentityVerifier : public IdentityVerifier {
public:
    explicit Ed25519IdentityVerifier(int64_t windowSeconds = 300) : windowSeconds(windowSeconds) {}

    std::string_view scheme() const override { return "ed25519"; }
    std::optional<VerifiedIdentity> verify(const IdentityClaim& claim, std::string& error) const override;

    // The bytes a credential signs.
    static std::string signedText(std::string_view platform, std::string_view platformId, std::string_view seconds);

private:
    int64_t windowSeconds;
};

} // namespace updraft::server
