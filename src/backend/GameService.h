#pragma once

#include "backend/AccountRecords.h"
#include "backend/BoxRecords.h"
#include "backend/CardRecords.h"
#include "backend/ConfigRecords.h"
#include "backend/LeaderboardRecords.h"
#include "backend/LoadingItem.h"
#include "backend/ObjectiveRecords.h"
#include "backend/ProgressResponse.h"
#include "backend/ServerComponent.h"

#include <functional>
#include <string>
#include <vector>

namespace updraft {

// Who asks to tie an identity to the account (sent as "origin"): the game on its own, which
// the server never takes as a choice of progress, or the player answering which progress to
// keep, which the server takes at once.
enum class AssociationOrigin { Automatic, Player };

// The game's whole vocabulary of backend calls: one static operation per endpoint. Each
// builds a fresh dictionary of fields, adds the stored player token where the endpoint wants
// it, and hands the request to ServerComponent::send. Every outcome comes back through
// onSuccess or onFailure; an answer whose `result` is not "success" still arrives at
// onSuccess. The operations check nothing: empty arguments are sent as empty fields.
class GameService {
public:
    template <class T>
    using Success = ServerComponent::Callback<T>;
    using Failure = ServerComponent::ErrorCallback;

    // Sees the user record of every successful answer that carries one (the logins, the
    // association, the name change and the profile) before the caller's onSuccess does.
    static inline std::function<void(const UserData& user)> onUserRecord;

    // The backend base URL (the "backend_url" setting), without a trailing slash.
    static std::string path();

    static void anonymousLogin(Success<LoginResponse> onSuccess, Failure onFailure);
    // `identityProof` is the game-services credential for this identity (sent as
    // "identity_proof"); the server refuses sign-ins without one unless it accepts old clients.
    static LoadingItemPtr retrieveAccount(const std::string& platform, const std::string& platform_id,
                                          Success<LoginResponse> onSuccess, Failure onFailure,
                                          const std::string& identityProof = {});
    // `replace` is "from_backend" or "from_local".
    static LoadingItemPtr associateAccount(const std::string& platform, const std::string& platform_id,
                                           const std::string& name, Success<LoginResponse> onSuccess, Failure onFailure,
                                           const std::string& replace, AssociationOrigin origin,
                                           const std::string& identityProof = {});
    static void facebookLogin(const std::string& facebookAccessToken, const std::string& replace,
                              Success<LoginResponse> onSuccess, Failure onFailure);
    static void setPlayerName(const std::string& name, Success<PlayerInfo> onSuccess, Failure onFailure);
    static void getPlayerProfile(Success<PlayerInfo> onSuccess, Failure onFailure);
    static void setPlayerPushId(const std::string& pushId, Success<ServerResponse> onSuccess, Failure onFailure);
    // Signed.
    static LoadingItemPtr submitScore(const std::string& mode, const std::string& score,
                                      Success<ServerResponse> onSuccess, Failure onFailure);
    // Signed. One batch of the analytics file: `events` holds its lines, `batch` numbers it per
    // `device`, and a batch sent again under its number is acknowledged without being stored twice.
    static LoadingItemPtr uploadAnalytics(const std::string& device, const std::string& batch,
                                          const std::string& events, Success<ServerResponse> onSuccess,
                                          Failure onFailure);
    static void getScores(const std::string& mode, const std::string& type, const std::string& location,
                          const std::string& limit, Success<LeaderboardResponse> onSuccess, Failure onFailure);
    static LoadingItemPtr getProgress(Success<ProgressResponse> onSuccess, Failure onFailure);
    // Signed.
    static LoadingItemPtr saveProgress(Success<ProgressResponse> onSuccess, Failure onFailure,
                                       const std::string& progressJSON);
    // Sent without a token, so without an Authorization header.
    static LoadingItemPtr getConfig(Success<ConfigResponse> onSuccess, Failure onFailure);
    static void getConfigByKey(const std::string& key, Success<ConfigKeyResponse> onSuccess, Failure onFailure);
    static void getConfigByKeys(const std::vector<std::string>& keys, Success<ConfigResponse> onSuccess,
                                Failure onFailure);
    static void winBox(Success<UserBoxResponse> onSuccess, Failure onFailure);
    static void updateBoxInventory(Success<RowResponse> onSuccess, Failure onFailure);
    static void openBox(int userBoxId, Success<OpenBoxResponse> onSuccess, Failure onFailure);
    static void upgradeBox(int userBoxId, Success<BoxResponse> onSuccess, Failure onFailure);
    static void getBoxDetails(int userBoxId, Success<UserBoxDetailsResponse> onSuccess, Failure onFailure);
    static void getInventory(Success<InventoryResponse> onSuccess, Failure onFailure);
    static void getUserCurrencies(Success<UserCurrencies> onSuccess, Failure onFailure);
    static void buyCardReward(const std::string& customId, const std::string& currencyName,
                              Success<RewardPurshaseResponse> onSuccess, Failure onFailure);
    static void getUnlockedFamilyRewards(Success<UnlockedFamilyRewardResponse> onSuccess, Failure onFailure);
    static void checkRows(Success<CheckRowsResponse> onSuccess, Failure onFailure);
    static void getObjectives(const std::string& mode, const std::string& level, Success<ObjectiveResponse> onSuccess,
                              Failure onFailure);
    static void saveObjectivestars(const std::string& custom_id, int stars, Success<ServerResponse> onSuccess,
                                   Failure onFailure);
    static void getTrophies(Success<RankResponse> onSuccess, Failure onFailure);
    static void updateMultiplayerScore(bool win, int opponent_trophies, Success<RankResponse> onSuccess,
                                       Failure onFailure, const std::string& opponent_id, const std::string& mode);
};

} // namespace updraft
