/*
 * Sends the two account requests in two stages. A public call starts a credential fetch, and the
 * fetch's answer calls the matching private sender, which forwards to GameService. Nothing is
 * stored between the stages: what the request needs travels in the lambda's captures. The senders
 * return the loading item, so the stoppable flag is applied only after the request has been handed
 * over.
 */
#include "IdentityRequests.h"

#include "platform/services/Services.h"

#include <optional>

namespace updraft {

void IdentityRequests::retrieveAccount(const std::string& platform, const std::string& platformId,
                                       GameService::Success<LoginResponse> onSuccess, GameService::Failure onFailure,
                                       bool stoppable) {
    // Captured by value, because the string references may no longer be valid when the credential
    // arrives.
    Services::current().identity().fetchCredential(platform, [=](std::optional<std::string> credential) {
        LoadingItemPtr item = sendRetrieve(platform, platformId, credential.value_or(""), onSuccess, onFailure);
        // The item comes from the request itself, so the flag cannot be set earlier; a null item
        // is skipped.
        if (item) item->stoppable = stoppable;
    });
}

void IdentityRequests::associateAccount(const std::string& platform, const std::string& platformId,
                                        const std::string& name, const std::string& replace, AssociationOrigin origin,
                                        GameService::Success<LoginResponse> onSuccess, GameService::Failure onFailure,
                                        bool stoppable) {
    Services::current().identity().fetchCredential(platform, [=](std::optional<std::string> credential) {
        LoadingItemPtr item =
            sendAssociate(platform, platformId, name, replace, origin, credential.value_or(""), onSuccess, onFailure);
        // As in retrieveAccount, the flag waits for the item that sendAssociate returns.
        if (item) item->stoppable = stoppable;
    });
}

// A signed-out identity has no credential: the request goes without one and the server decides.
LoadingItemPtr IdentityRequests::sendRetrieve(const std::string& platform, const std::string& platformId,
                                              const std::string& identityProof,
                                              GameService::Success<LoginResponse> onSuccess,
                                              GameService::Failure onFailure) {
    return GameService::retrieveAccount(platform, platformId, std::move(onSuccess), std::move(onFailure),
                                        identityProof);
}

LoadingItemPtr IdentityRequests::sendAssociate(const std::string& platform, const std::string& platformId,
                                               const std::string& name, const std::string& replace,
                                               AssociationOrigin origin, const std::string& identityProof,
                                               GameService::Success<LoginResponse> onSuccess,
                                               GameService::Failure onFailure) {
    // GameService takes the callbacks before replace, origin and the proof, unlike this method.
    // Several of the arguments are strings, so two of them swapped would still compile.
    return GameService::associateAccount(platform, platformId, name, std::move(onSuccess), std::move(onFailure),
                                         replace, origin, identityProof);
}

} // namespace updraft
