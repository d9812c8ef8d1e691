/*
 * Routes an identity claim to the verifier registered under the scheme named in its credential.
 * verify() checks the form, the scheme and the claimed platform, in that order, before the chosen
 * verifier sees the claim; an early refusal fills `error` and returns nothing. add() owns each
 * verifier from then on, and adding a scheme again replaces its earlier entry.
 */
#include "IdentityVerifiers.h"

#include "server/identity/Ed25519IdentityVerifier.h"

namespace updraft::server {

void IdentityVerifiers::add(std::unique_ptr<IdentityVerifier> verifier, std::set<std::string> platforms) {
    // Copied before the verifier is moved into the entry, since the key must outlast that move.
    std::string scheme(verifier->scheme());
    byScheme[scheme] = Entry{std::move(verifier), std::move(platforms)};
}

std::optional<VerifiedIdentity> IdentityVerifiers::verify(const IdentityClaim& claim, std::string& error) const {
    std::string_view credential = claim.credential;
    size_t first = credential.find('.');
    size_t second = first == std::string_view::npos ? first : credential.find('.', first + 1);
    if (second == std::string_view::npos || credential.substr(0, first) != "v1") {
        error = "the identity proof has no known version and scheme";
        return std::nullopt;
    }
    // For "v1.abc.x" the dots are at 2 and 6, so the scheme is the 3 characters from 3: "abc".
    auto entry = byScheme.find(credential.substr(first + 1, second - first - 1));
    if (entry == byScheme.end()) {
        error = "this server does not verify identity proofs of that scheme";
        return std::nullopt;
    }
    const auto& platforms = entry->second.platforms;
    if (!platforms.empty() && !platforms.contains(claim.platform)) {
        error = "this kind of identity proof cannot speak for that platform";
        return std::nullopt;
    }
    return entry->second.verifier->verify(claim, error);
}

IdentityVerifiers IdentityVerifiers::standard(int64_t windowSeconds, std::set<std::string> ed25519Platforms) {
    IdentityVerifiers verifiers;
    verifiers.add(std::make_unique<Ed25519IdentityVerifier>(windowSeconds), std::move(ed25519Platforms));
    return verifiers;
}

} // namespace updraft::server
