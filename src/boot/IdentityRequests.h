#pragma once

#include "backend/GameService.h"

#include <string>

namespace updraft {

// The backend requests that speak for the game-services identity (finding its account, tying
// it to the device's account). Each first asks the identity for its credential, then sends the
// request with it; a missing credential sends the request without one. The callbacks run on
// the main thread, a later frame than the call.
class IdentityRequests {
public:
    static void retrieveAccount(const std::string& platform, const std::string& platformId,
                                GameService::Success<LoginResponse> onSuccess, GameService::Failure onFailure,
                                bool stoppable);
    static void associateAccount(const std::string& platform, const std::string& platformId, const std::string& name,
                                 const std::string& replace, AssociationOrigin origin,
                                 GameService::Success<LoginResponse> onSuccess, GameService::Failure onFailure,
                                 bool stoppable);

private:
    // The one place where a request of the identity leaves with its proof.
    static LoadingItemPtr sendRetrieve(const std::string& platform, const std::string& platformId,
                                       const std::string& identityProof, GameService::Success<LoginResponse> onSuccess,
                                       GameService::Failure onFailure);
    static LoadingItemPtr sendAssociate(const std::string& platform, const std::string& platformId,
                                        const std::string& name, const std::string& replace, AssociationOrigin origin,
                                        const std::string& identityProof, GameService::Success<LoginResponse> onSuccess,
                                        GameService::Failure onFailure);
};

} // namespace updraft
