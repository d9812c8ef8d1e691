#include "GameService.h"

#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/io/Preferences.h"

namespace updraft {
namespace {

using Parameters = ServerComponent::Parameters;

// Adds the stored player token (empty when none was stored) under "token".
Parameters withToken(Parameters fields) {
    // Replaces a "token" already in the dictionary; since fields is a by-value copy, the caller's
    // own dictionary is untouched.
    fields["token"] = Preferences::device().getString("playerToken");
    return fields;
}

// T is deduced from onSuccess, so the callback type an operation accepts decides which answer type
// send is asked for. The address given to send is that of this function's own copy of the fields,
// valid only until the function returns. isSecure stays false unless the operation passes true as
// the last argument.
template <class T>
LoadingItemPtr request(const char* endpoint, const char* verb, Parameters fields, GameService::Success<T> onSuccess,
                       GameService::Failure onFailure, bool isSecure = false) {
    return ServerComponent::Instance().send<T>(GameService::path() + endpoint, verb, &fields, std::move(onSuccess),
                                               std::move(onFailure), isSecure);
}

// Shows the answer's user record to GameService::onUserRecord first.
GameService::Success<LoginResponse> seeingUser(GameService::Success<LoginResponse> onSuccess) {
    // The callback is moved into the lambda because the lambda outlives this function. The hook is
    // looked up when the answer arrives, so one installed after the request was made still sees
    // the record.
    return [onSuccess = std::move(onSuccess)](const LoginResponse& answer) {
        // The tests run left to right, so data is checked before it is dereferenced for user. An
        // answer with another result, such as "error", skips the hook but still reaches the
        // caller, who must check result as well.
        if (GameService::onUserRecord && answer.result == "success" && answer.data && answer.data->user)
            GameService::onUserRecord(*answer.data->user);
        if (onSuccess) onSuccess(answer);
    };
}
// Here data is itself the user record, one level shallower than in LoginResponse, which is why
// this overload has one test fewer.
GameService::Success<PlayerInfo> seeingUser(GameService::Success<PlayerInfo> onSuccess) {
    return [onSuccess = std::move(onSuccess)](const PlayerInfo& answer) {
        if (GameService::onUserRecord && answer.result == "success" && answer.data)
            GameService::onUserRecord(*answer.data);
        if (onSuccess) onSuccess(answer);
    };
}

// Adds the identity proof when there is one; without it the field is left out.
Parameters withProof(Parameters fields, const std::string& identityProof) {
    if (!identityProof.empty()) fields["identity_proof"] = identityProof;
    return fields;
}

} // namespace

// Removes every trailing slash because the endpoints start with one: "base//" becomes "base", and
// joining "/api" gives "base/api". The empty test must come first, since back() on an empty string
// is undefined. The setting is read again for each request, so a changed value applies from the
// next one.
std::string GameService::path() {
    std::string url = Settings::instance().get("backend_url");
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url;
}

// Sends no fields, so it needs no stored token. The handle is dropped, leaving the caller nothing
// to stop the request with.
void GameService::anonymousLogin(Success<LoginResponse> onSuccess, Failure onFailure) {
    request("/api/v1/anonymous", "POST", {}, seeingUser(std::move(onSuccess)), std::move(onFailure));
}

// The account is named by platform and platform_id; the stored token is not added.
LoadingItemPtr GameService::retrieveAccount(const std::string& platform, const std::string& platform_id,
                                            Success<LoginResponse> onSuccess, Failure onFailure,
                                            const std::string& identityProof) {
    return request("/api/v1/retrieveAccount", "POST",
                   withProof({{"platform", platform}, {"platform_id", platform_id}}, identityProof),
                   seeingUser(std::move(onSuccess)), std::move(onFailure));
}

LoadingItemPtr GameService::associateAccount(const std::string& platform, const std::string& platform_id,
                                             const std::string& name, Success<LoginResponse> onSuccess,
                                             Failure onFailure, const std::string& replace, AssociationOrigin origin,
                                             const std::string& identityProof) {
    return request("/api/v1/user/associateAccount", "POST",
                   withToken(withProof({{"platform", platform},
                                        {"platform_id", platform_id},
                                        {"name", name},
                                        {"replace", replace},
                                        {"origin", origin == AssociationOrigin::Player ? "player" : "automatic"}},
                                       identityProof)),
                   seeingUser(std::move(onSuccess)), std::move(onFailure));
}

void GameService::facebookLogin(const std::string& facebookAccessToken, const std::string& replace,
                                Success<LoginResponse> onSuccess, Failure onFailure) {
    request("/api/v1/facebook", "POST", {{"facebook_token", facebookAccessToken}, {"replace", replace}},
            seeingUser(std::move(onSuccess)), std::move(onFailure));
}

void GameService::setPlayerName(const std::string& name, Success<PlayerInfo> onSuccess, Failure onFailure) {
    request("/api/v1/user/name", "POST", withToken({{"name", name}}), seeingUser(std::move(onSuccess)),
            std::move(onFailure));
}

// Goes through seeingUser, so fetching the profile also triggers onUserRecord.
void GameService::getPlayerProfile(Success<PlayerInfo> onSuccess, Failure onFailure) {
    request("/api/v1/user/profile", "POST", withToken({}), seeingUser(std::move(onSuccess)), std::move(onFailure));
}

void GameService::setPlayerPushId(const std::string& pushId, Success<ServerResponse> onSuccess, Failure onFailure) {
    request("/api/v1/user/onesignal", "POST", withToken({{"onesignalid", pushId}}), std::move(onSuccess),
            std::move(onFailure));
}

// The score travels under "value", as the caller's text and without a numeric check.
LoadingItemPtr GameService::submitScore(const std::string& mode, const std::string& score,
                                        Success<ServerResponse> onSuccess, Failure onFailure) {
    return request("/api/v1/user/score", "POST", withToken({{"value", score}, {"mode", mode}}), std::move(onSuccess),
                   std::move(onFailure), true);
}

LoadingItemPtr GameService::uploadAnalytics(const std::string& device, const std::string& batch,
                                            const std::string& events, Success<ServerResponse> onSuccess,
                                            Failure onFailure) {
    return request("/api/v1/user/analytics", "POST",
                   withToken({{"device", device}, {"batch", batch}, {"events", events}}), std::move(onSuccess),
                   std::move(onFailure), true);
}

// The limit is text passed on unparsed, so the caller formats the number.
void GameService::getScores(const std::string& mode, const std::string& type, const std::string& location,
                            const std::string& limit, Success<LeaderboardResponse> onSuccess, Failure onFailure) {
    request("/api/v1/score/getTopByMode", "POST",
            withToken({{"mode", mode}, {"type", type}, {"location", location}, {"limit", limit}}), std::move(onSuccess),
            std::move(onFailure));
}

// Shares its endpoint with saveProgress; the verb alone tells a download from an upload.
LoadingItemPtr GameService::getProgress(Success<ProgressResponse> onSuccess, Failure onFailure) {
    return request("/api/v1/user/progress", "GET", withToken({}), std::move(onSuccess), std::move(onFailure));
}

// The JSON text is sent as one field and not merged into the dictionary, so keys inside it can't
// collide with "token".
LoadingItemPtr GameService::saveProgress(Success<ProgressResponse> onSuccess, Failure onFailure,
                                         const std::string& progressJSON) {
    return request("/api/v1/user/progress", "POST", withToken({{"progress", progressJSON}}), std::move(onSuccess),
                   std::move(onFailure), true);
}

// Bypasses withToken, so a stored player token stays out of this request.
LoadingItemPtr GameService::getConfig(Success<ConfigResponse> onSuccess, Failure onFailure) {
    return request("/api/v1/user/config", "POST", {{"token", ""}}, std::move(onSuccess), std::move(onFailure));
}

void GameService::getConfigByKey(const std::string& key, Success<ConfigKeyResponse> onSuccess, Failure onFailure) {
    request("/api/v1/user/keyConfig", "POST", withToken({{"key", key}}), std::move(onSuccess), std::move(onFailure));
}

void GameService::getConfigByKeys(const std::vector<std::string>& keys, Success<ConfigResponse> onSuccess,
                                  Failure onFailure) {
    std::string joined;
    // The separator is left out while joined is empty: {"a", "b"} gives "a", then "a,b". Commas
    // inside a key are not escaped, so a key must not contain one. An empty list sends an empty
    // field.
    for (const std::string& key : keys) joined += (joined.empty() ? "" : ",") + key;
    request("/api/v1/user/keysConfig", "POST", withToken({{"keys", joined}}), std::move(onSuccess),
            std::move(onFailure));
}

void GameService::winBox(Success<UserBoxResponse> onSuccess, Failure onFailure) {
    logLine("inside win box");
    request("/api/v1/user/winBox", "GET", withToken({}), std::move(onSuccess), std::move(onFailure));
}

void GameService::updateBoxInventory(Success<RowResponse> onSuccess, Failure onFailure) {
    request("/api/v1/user/checkBoxes", "POST", withToken({}), std::move(onSuccess), std::move(onFailure));
}

// Field values are text, so the id is converted: 42 goes out as "42".
void GameService::openBox(int userBoxId, Success<OpenBoxResponse> onSuccess, Failure onFailure) {
    request("/api/v1/user/box", "POST", withToken({{"id", std::to_string(userBoxId)}}), std::move(onSuccess),
            std::move(onFailure));
}

// Answers with a Box, not the UserBox that winBox yields, so startedAt and timeLeft are not part
// of it; the rows from updateBoxInventory have room for those.
void GameService::upgradeBox(int userBoxId, Success<BoxResponse> onSuccess, Failure onFailure) {
    request("/api/v1/user/upgradeBox", "POST", withToken({{"id", std::to_string(userBoxId)}}), std::move(onSuccess),
            std::move(onFailure));
}

void GameService::getBoxDetails(int userBoxId, Success<UserBoxDetailsResponse> onSuccess, Failure onFailure) {
    request("/api/v1/user/userBoxDetails", "GET", withToken({{"id", std::to_string(userBoxId)}}), std::move(onSuccess),
            std::move(onFailure));
}

void GameService::getInventory(Success<InventoryResponse> onSuccess, Failure onFailure) {
    request("/api/v1/user/inventory", "GET", withToken({}), std::move(onSuccess), std::move(onFailure));
}

void GameService::getUserCurrencies(Success<UserCurrencies> onSuccess, Failure onFailure) {
    request("/api/v1/user/userCurrencies", "GET", withToken({}), std::move(onSuccess), std::move(onFailure));
}

// Names the currency but sends no price, so the amount charged is not set by this call.
void GameService::buyCardReward(const std::string& customId, const std::string& currencyName,
                                Success<RewardPurshaseResponse> onSuccess, Failure onFailure) {
    request("/api/v1/user/buyCardReward", "POST", withToken({{"custom_id", customId}, {"currency_name", currencyName}}),
            std::move(onSuccess), std::move(onFailure));
}

void GameService::getUnlockedFamilyRewards(Success<UnlockedFamilyRewardResponse> onSuccess, Failure onFailure) {
    request("/api/v1/user/unlockedFamilyRewards", "GET", withToken({}), std::move(onSuccess), std::move(onFailure));
}

// The answer type has a message but no rows; updateBoxInventory is the call that returns rows.
void GameService::checkRows(Success<CheckRowsResponse> onSuccess, Failure onFailure) {
    request("/api/v1/user/checkRows", "GET", withToken({}), std::move(onSuccess), std::move(onFailure));
}

void GameService::getObjectives(const std::string& mode, const std::string& level, Success<ObjectiveResponse> onSuccess,
                                Failure onFailure) {
    request("/api/v1/user/objectives", "POST", withToken({{"mode", mode}, {"level", level}}), std::move(onSuccess),
            std::move(onFailure));
}

// Answers with a plain ServerResponse, so the caller gets no updated star count back.
void GameService::saveObjectivestars(const std::string& custom_id, int stars, Success<ServerResponse> onSuccess,
                                     Failure onFailure) {
    request("/api/v1/user/saveObjectivesStars", "POST",
            withToken({{"custom_id", custom_id}, {"stars", std::to_string(stars)}}), std::move(onSuccess),
            std::move(onFailure));
}

void GameService::getTrophies(Success<RankResponse> onSuccess, Failure onFailure) {
    request("/api/v1/user/getTrophies", "POST", withToken({}), std::move(onSuccess), std::move(onFailure));
}

// The flag is sent as "1" or "0": a win against an opponent with 1200 trophies gives win "1" and
// opponent_trophies "1200". opponent_id and mode follow the callbacks as adjacent strings, so a
// swapped pair would still compile.
void GameService::updateMultiplayerScore(bool win, int opponent_trophies, Success<RankResponse> onSuccess,
                                         Failure onFailure, const std::string& opponent_id, const std::string& mode) {
    request("/api/v1/user/updateMultiplayerScore", "POST",
            withToken({{"win", win ? "1" : "0"},
                       {"opponent_trophies", std::to_string(opponent_trophies)},
                       {"opponent_id", opponent_id},
                       {"mode", mode}}),
            std::move(onSuccess), std::move(onFailure));
}

} // namespace updraft
