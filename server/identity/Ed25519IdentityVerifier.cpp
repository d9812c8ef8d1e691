/*
 * Checks a sign-in credential that carries its own public key, going from the cheap tests of form,
 * lengths and time to the signature itself. The first failed step sets the error and ends the
 * check. No state changes between calls, so remembering which key belongs to an identity is left
 * to the caller.
 */
#include "Ed25519IdentityVerifier.h"

#include "server/api/Crypto.h"
#include "server/api/FieldRules.h"

#include <vector>

namespace updraft::server {
namespace {

// Empty parts are kept, so the result always has one more part than there are dots: "a..b" gives
// three. The parts are views into the text and must not outlive it.
std::vector<std::string_view> splitDots(std::string_view text) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (true) {
        size_t dot = text.find('.', start);
        parts.push_back(text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (dot == std::string_view::npos) return parts;
        start = dot + 1;
    }
}

} // namespace

std::string Ed25519IdentityVerifier::signedText(std::string_view platform, std::string_view platformId,
                                                std::string_view seconds) {
    std::string text = "updraft-identity-v1\n";
    text.append(platform).append("\n").append(platformId).append("\n").append(seconds);
    return text;
}

std::optional<VerifiedIdentity> Ed25519IdentityVerifier::verify(const IdentityClaim& claim, std::string& error) const {
    std::vector<std::string_view> parts = splitDots(claim.credential);
    if (parts.size() != 5 || parts[0] != "v1" || parts[1] != scheme()) {
        error = "the identity proof is not of the form v1.ed25519.KEY.TIME.SIGNATURE";
        return std::nullopt;
    }
    auto key = decodeBase64Url(parts[2]);
    auto signature = decodeBase64Url(parts[4]);
    auto seconds = parseDigits(parts[3], INT64_C(1) << 40);
    if (!key || key->size() != 32 || !signature || signature->size() != 64 || !seconds) {
        error = "the identity proof is malformed";
        return std::nullopt;
    }
    // Subtracting the smaller from the larger limits past and future alike: with a window of 300
    // and now at 1000, 700 and 1300 pass but 699 is refused.
    int64_t distance = *seconds > claim.now ? *seconds - claim.now : claim.now - *seconds;
    if (distance > windowSeconds) {
        error = "the identity proof's time is too far from the server's";
        return std::nullopt;
    }
    // The time goes in as the characters received, not the parsed number, because the signature
    // covers that exact text.
    if (!verifyEd25519(*key, signedText(claim.platform, claim.platformId, parts[3]), *signature)) {
        error = "the identity proof's signature is not valid";
        return std::nullopt;
    }
    return VerifiedIdentity{std::string(scheme()), *key};
}

} // namespace updraft::server
