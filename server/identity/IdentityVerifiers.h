#pragma once

#include "server/identity/IdentityVerifier.h"

#include <map>
#include <memory>
#include <set>
#include <string>

namespace updraft::server {

// Chooses the verifier of a credential by its scheme ("v1.<scheme>....") and checks that the
// scheme may speak for the claimed platform.
class IdentityVerifiers {
public:
    // `platforms`: the "platform" values this scheme's credentials may claim; empty: any.
    void add(std::unique_ptr<IdentityVerifier> verifier, std::set<std::string> platforms = {});

    std::optional<VerifiedIdentity> verify(const IdentityClaim& claim, std::string& error) const;

    // The verifiers a server starts with: the desktop game's ed25519 credential.
    static IdentityVerifiers standard(int64_t windowSeconds, std::set<std::string> ed25519Platforms);

private:
    struct Entry {
        std::unique_ptr<IdentityVerifier> verifier;
        std::set<std::string> platforms;
    };
    std::map<std::string, Entry, std::less<>> byScheme;
};

} // namespace updraft::server
