/*
 * Answers the game's HTTP requests: handle() finds the endpoint in a table, checks the request's
 * fields and calls one member function that works on the Store. Authentication runs before the
 * signature check, because bad signatures are counted against the authenticated account, and both
 * run before the handler, which can therefore rely on call.account and on a verified "hash".
 * Handlers check their own field values and rate limits before they write to the store. The
 * limiters and the time of the next analytics clean-up are what requests share here. Refusals are
 * plain return values, and several carry status 200, so the "result" member rather than the status
 * tells a client how a request ended.
 */
#include "GameApi.h"

#include "unicode/DisplayName.h"

#include "server/api/Crypto.h"
#include "server/api/FieldRules.h"
#include "server/api/Names.h"
#include "server/api/ScorePace.h"
#include "server/api/Week.h"

#include <algorithm>
#include <chrono>
#include <iostream>
#include <vector>

namespace updraft::server {
namespace {

using nlohmann::json;

// Token makes handle() run authenticate() first. With Open, call.account stays
// default-constructed, so a handler listed as Open must not read it.
enum class Access { Open, Token };

// The largest signed 32-bit integer, used as the upper bound when a submitted score is parsed.
constexpr int64_t maxScore = 2147483647;
constexpr size_t maxPlatformIdLength = 128;
constexpr size_t maxPushIdLength = 128;
// The refusal text in topByMode spells this number out, so the two have to change together.
constexpr int maxBoardLimit = 100;
// Compared with the pieces of the "keys" list after splitting, so repeated and empty pieces count
// too.
constexpr int maxConfigKeys = 32;
// A longer proof never reaches the verifiers, but still counts as a failure of its address.
constexpr size_t maxProofLength = 512;

// Endpoints of the protocol that this server does not offer: the game never calls them.
constexpr const char* unsupportedPaths[] = {
    "/api/v1/facebook",
    "/api/v1/user/winBox",
    "/api/v1/user/checkBoxes",
    "/api/v1/user/box",
    "/api/v1/user/upgradeBox",
    "/api/v1/user/userBoxDetails",
    "/api/v1/user/inventory",
    "/api/v1/user/userCurrencies",
    "/api/v1/user/buyCardReward",
    "/api/v1/user/unlockedFamilyRewards",
    "/api/v1/user/checkRows",
    "/api/v1/user/objectives",
    "/api/v1/user/saveObjectivesStars",
    "/api/v1/user/getTrophies",
    "/api/v1/user/updateMultiplayerScore",
};

// Not only for errors: lookups that find nothing use status 200 with a result such as "not_found",
// which clients tell apart from the default "fail".
ApiResponse refuse(int status, const std::string& message, const char* result = "fail") {
    return {status, json{{"result", result}, {"message", message}}};
}

// "result" is written last and replaces a member of that name. The argument must be a JSON object,
// since indexing an array or a string by name throws.
ApiResponse success(json members = json::object()) {
    members["result"] = "success";
    return {200, std::move(members)};
}

// Shared by the login, rename and profile answers, so a change here reaches all of them. The id is
// sent as decimal text, not as a JSON number, and the constant empty members keep their keys
// present in the answer.
json userJson(const Account& account) {
    return json{{"id", std::to_string(account.id)},
                {"name", account.name},
                {"email", ""},
                {"onesignal_id", account.pushId},
                {"timezone", ""},
                {"continent", ""},
                {"country", ""},
                {"currencies", json::array()},
                {"changedName", account.changedName}};
}

// The one place where a plain token leaves the server. The store is handed only its SHA-256, so a
// token the client loses cannot be read back and a new one has to be issued.
ApiResponse loginAnswer(const Account& account, const std::string& token) {
    return success({{"data", {{"token", token}, {"user", userJson(account)}}}});
}

// Starting from json::array() makes an empty configuration come out as [] rather than null. Each
// inner brace pair turns into an object because its elements are pairs that begin with a string.
json configJson(const std::vector<ConfigEntry>& entries) {
    json list = json::array();
    for (const auto& entry : entries) list.push_back({{"key", entry.key}, {"value", entry.value}});
    return list;
}

} // namespace

// Lives for one handle() call. It refers to the request instead of copying it, so nothing may keep
// a Call or references into it after the handler returns.
struct GameApi::Call {
    const ApiRequest& request;
    Fields fields;
    Account account; // set once authenticated
    // at() throws when the name is missing. That cannot happen for the fields an endpoint lists as
    // required, as handle() has checked them; optional ones must be looked up with fields.find().
    const std::string& field(const std::string& name) const { return fields.at(name); }
};

// Members are initialised in the order the class declares them, so options is filled before the
// limiters read their limits from it. The parameter o has been moved from by then, which is why
// the limiters read options instead. Moving options below the limiters in the class would break
// this.
GameApi::GameApi(Store& s, Options o)
    : store(s), options(std::move(o)), failedByAddress(options.failedAuthLimit, options.failedAuthWindowSeconds),
      badSignaturesByAccount(options.failedAuthLimit, options.failedAuthWindowSeconds),
      signupsByAddress(options.signupLimit, options.signupWindowSeconds),
      signinsByIdentity(options.signinIdentityLimit, options.signinWindowSeconds),
      signinsByAddress(options.signinAddressLimit, options.signinWindowSeconds),
      scoresByAccount(options.scoreLimit, options.scoreWindowSeconds),
      analyticsByAccount(options.analyticsLimit, options.analyticsWindowSeconds),
      analyticsByAddress(options.analyticsAddressLimit, options.analyticsWindowSeconds),
      progressByAccount(options.progressLimit, options.progressWindowSeconds) {
    // proveIdentity dereferences the verifiers without a check, so they must be set from here on.
    // The standard set gets the same time window as signed requests.
    if (!options.verifiers)
        options.verifiers =
            std::make_shared<IdentityVerifiers>(IdentityVerifiers::standard(options.timeWindowSeconds, {}));
    // Resolved once here, so submitScore can hand the rule to the store as it is. A negative pace
    // is replaced just like zero.
    if (options.scoreRule.pointsPerSecond <= 0) options.scoreRule.pointsPerSecond = builtInPointsPerSecond();
    // Each limiter passes a name of its own, so their counts can be told apart in the shared
    // store. A new limiter needs a line here as well, or it keeps counting in this process alone.
    if (options.sharedCounters) {
        failedByAddress.share(*options.sharedCounters, "failed_auth");
        badSignaturesByAccount.share(*options.sharedCounters, "bad_signature");
        signupsByAddress.share(*options.sharedCounters, "signup");
        signinsByIdentity.share(*options.sharedCounters, "signin_identity");
        signinsByAddress.share(*options.sharedCounters, "signin_address");
        scoresByAccount.share(*options.sharedCounters, "score");
        analyticsByAccount.share(*options.sharedCounters, "analytics");
        analyticsByAddress.share(*options.sharedCounters, "analytics_address");
        progressByAccount.share(*options.sharedCounters, "progress");
    }
}

// The values are matched to the struct's members by position, so their order must follow the
// declaration of LimiterRefusals. The two analytics limiters are added into one figure.
GameApi::LimiterRefusals GameApi::limiterRefusals() const {
    return {failedByAddress.refusals(),
            badSignaturesByAccount.refusals(),
            signupsByAddress.refusals(),
            scoresByAccount.refusals(),
            analyticsByAccount.refusals() + analyticsByAddress.refusals(),
            progressByAccount.refusals()};
}

// The callback runs on the thread that serves the request, so it must cope with simultaneous calls
// if handle() is called from several threads.
void GameApi::log(const std::string& line) const {
    if (options.log)
        options.log(line);
    else
        std::cerr << line << std::endl;
}

// Reads the clock anew on each call, so two calls within one request can differ. Code that needs
// one consistent instant keeps the result in a variable, as submitScore does.
int64_t GameApi::now() const {
    if (options.clock) return options.clock();
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Lists the exceptions, so an endpoint that is not named here counts as one that may wait. The
// method matters: GET on /api/v1/user/progress gives false, while POST on the same path gives
// true. noteTokenUse relies on this answer too, so adding an endpoint here also stops its requests
// from refreshing the token's last use.
bool GameApi::mayWaitForWrites(const std::string& method, const std::string& path) {
    static const std::pair<const char*, const char*> onlyRead[] = {
        {"POST", "/api/v1/score/getTopByMode"},
        {"POST", "/api/v1/user/profile"},
        {"GET", "/api/v1/user/progress"},
        {"POST", "/api/v1/user/config"},
        {"POST", "/api/v1/user/keyConfig"},
        {"POST", "/api/v1/user/keysConfig"},
        {"GET", "/healthz"},
    };
    return std::none_of(std::begin(onlyRead), std::end(onlyRead),
                        [&](const auto& read) { return method == read.first && path == read.second; });
}

// With a remote store the method plays no part and only the path /healthz gives false, as its
// handler makes no store call.
bool GameApi::mayWaitForTheStore(const std::string& method, const std::string& path, bool remoteStore) {
    if (remoteStore) return path != "/healthz";
    return mayWaitForWrites(method, path);
}

ApiResponse GameApi::handle(const ApiRequest& request) {
    // fields must all be present, optionalFields may be. "time" is accepted everywhere and "hash"
    // on signed endpoints without being listed. optionalFields comes last with a default, so rows
    // without any can leave it out.
    struct Endpoint {
        const char* method;
        const char* path;
        Access access;
        bool isSigned;
        std::vector<std::string> fields;
        Handler handler;
        std::vector<std::string> optionalFields = {};
    };
    // Built once, on the first call, and constant afterwards, so the pointer to a row taken below
    // stays valid. Each signed row also requires a token, which checkSignature needs in order to
    // know whose failures it counts.
    static const std::vector<Endpoint> endpoints = {
        {"POST", "/api/v1/anonymous", Access::Open, false, {}, &GameApi::anonymousLogin},
        {"POST",
         "/api/v1/retrieveAccount",
         Access::Open,
         false,
         {"platform", "platform_id"},
         &GameApi::retrieveAccount,
         {"identity_proof"}},
        {"POST",
         "/api/v1/user/associateAccount",
         Access::Token,
         false,
         {"platform", "platform_id", "name", "replace"},
         &GameApi::associateAccount,
         {"identity_proof", "origin"}},
        {"POST", "/api/v1/user/name", Access::Token, false, {"name"}, &GameApi::setName},
        {"POST", "/api/v1/user/profile", Access::Token, false, {}, &GameApi::profile},
        {"POST", "/api/v1/user/onesignal", Access::Token, false, {"onesignalid"}, &GameApi::setPushId},
        {"POST", "/api/v1/user/score", Access::Token, true, {"mode", "value"}, &GameApi::submitScore},
        {"POST",
         "/api/v1/score/getTopByMode",
         Access::Token,
         false,
         {"mode", "type", "location", "limit"},
         &GameApi::topByMode},
        {"GET", "/api/v1/user/progress", Access::Token, false, {}, &GameApi::getProgress},
        {"POST", "/api/v1/user/progress", Access::Token, true, {"progress"}, &GameApi::saveProgress},
        {"POST", "/api/v1/user/config", Access::Open, false, {}, &GameApi::config},
        {"POST", "/api/v1/user/keyConfig", Access::Token, false, {"key"}, &GameApi::configByKey},
        {"POST", "/api/v1/user/keysConfig", Access::Token, false, {"keys"}, &GameApi::configByKeys},
        {"POST",
         "/api/v1/user/analytics",
         Access::Token,
         true,
         {"device", "batch", "events"},
         &GameApi::uploadAnalytics},
        {"GET", "/api/v1/web/config", Access::Open, false, {}, &GameApi::webConfig},
        {"GET", "/healthz", Access::Open, false, {}, &GameApi::health},
        {"GET", "/readyz", Access::Open, false, {}, &GameApi::readiness},
    };

    // Comes before the method, field and token checks, so any request to one of these paths gets
    // the same "unsupported" answer.
    if (std::any_of(std::begin(unsupportedPaths), std::end(unsupportedPaths),
                    [&](const char* path) { return request.path == path; }))
        return refuse(200, "this server does not offer " + request.path, "unsupported");

    const Endpoint* endpoint = nullptr;
    bool pathKnown = false;
    // Does not stop at the first matching path, because two rows can share one and differ in
    // method. GET and POST on /api/v1/user/progress each find their own row; another method there
    // ends in 405, and an unknown path in 404.
    for (const auto& candidate : endpoints) {
        if (request.path != candidate.path) continue;
        pathKnown = true;
        if (request.method == candidate.method) endpoint = &candidate;
    }
    if (!endpoint) return pathKnown ? refuse(405, "method not allowed") : refuse(404, "no such endpoint");

    std::string error;
    // The text after "?" in a POST is not parsed, so it can neither supply a field nor cause a
    // refusal.
    auto fields = parseForm(request.method == "GET" ? request.query : request.body, error);
    if (!fields) return refuse(400, error);

    // Exactly the expected fields: signed requests most of all, since the signature is an
    // MD5 over key and values that anyone can extend with fields of their own.
    for (const auto& [name, value] : *fields) {
        bool expected = name == "time" || (endpoint->isSigned && name == "hash") ||
                        std::find(endpoint->fields.begin(), endpoint->fields.end(), name) != endpoint->fields.end() ||
                        std::find(endpoint->optionalFields.begin(), endpoint->optionalFields.end(), name) !=
                            endpoint->optionalFields.end();
        if (!expected) return refuse(400, "unexpected field \"" + name + "\"");
    }
    // Only presence is checked: an empty value passes, and each handler decides what empty means
    // for its field.
    for (const auto& name : endpoint->fields)
        if (!fields->contains(name)) return refuse(400, "missing field \"" + name + "\"");
    // Unsigned requests may leave "time" out, but one that is given must parse. checkSignature
    // parses it again with the same bound and depends on this check having passed.
    if (auto time = fields->find("time"); time != fields->end() && !parseDigits(time->second, INT64_C(1) << 40))
        return refuse(400, "\"time\" is not a number");

    // The parsed fields are moved into the call, so from here on they are reached only through it.
    Call call{request, std::move(*fields), {}};
    if (endpoint->access == Access::Token)
        if (auto refused = authenticate(call)) return *refused;
    if (endpoint->isSigned)
        if (auto refused = checkSignature(call)) return *refused;
    return (this->*endpoint->handler)(call);
}

// An empty result means the request may go on and call.account is filled; otherwise the result is
// the refusal to send.
std::optional<ApiResponse> GameApi::authenticate(Call& call) {
    // A valid token is always served: other clients' failures from the same address (a carrier
    // NAT, a proxy) must not lock its player out. Only failures are limited.
    constexpr std::string_view scheme = "Bearer ";
    std::string_view header = call.request.authorization;
    // The scheme is compared with its exact case and a single space. Text that does not look like
    // a token is dropped here, before it costs a hash and a store lookup.
    if (header.starts_with(scheme) && looksLikeToken(header.substr(scheme.size()))) {
        TokenHash token = sha256(header.substr(scheme.size()));
        // The age runs from the later of issue and last use, so a token not used yet is measured
        // from its issue. With the default lifetime of 15552000 seconds (180 days), a token of
        // exactly that age is still served and one a second older is not.
        if (auto account = store.accountForToken(token)) {
            // An expired token is not a guess: it is refused like an unknown one, without counting.
            if (now() - std::max(account->tokenIssuedAt, account->tokenUsedAt) > options.tokenLifetimeSeconds)
                return refuse(401, "401 Unauthorized");
            // Tested only once the token has matched an account. The refusal neither counts as a
            // failed attempt nor refreshes the token's last use.
            if (account->banned) return refuse(403, "this account is banned");
            noteTokenUse(call, token, *account);
            call.account = *account;
            return std::nullopt;
        }
    }
    // A missing header, another scheme, malformed text and an unknown token all end here, and each
    // costs the address one attempt.
    std::string address = addressKey(call.request.remoteAddress);
    if (!failedByAddress.take(address, now())) return refuse(429, "too many failed attempts; try again later");
    // The game relies on this exact text to recognise a token that is no longer valid.
    return refuse(401, "401 Unauthorized");
}

void GameApi::noteTokenUse(const Call& call, const TokenHash& token, const Account& account) {
    // Once a day at most, and only on a request that may wait for a write anyway (a score, a
    // save, analytics: what a player who plays sends), so that reads never wait for one.
    constexpr int64_t refreshSeconds = 24 * 3600;
    if (!mayWaitForWrites(call.request.method, call.request.path)) return;
    // Zero stands for no recorded use, so the first qualifying request writes at once. After that,
    // a use 86399 seconds after the recorded one writes nothing, and one at 86400 seconds does.
    if (account.tokenUsedAt != 0 && now() - account.tokenUsedAt < refreshSeconds) return;
    store.touchToken(token, now());
}

std::optional<IdentityKey> GameApi::proveIdentity(Call& call, std::optional<ApiResponse>& refusal) {
    auto proof = call.fields.find("identity_proof");
    // An empty proof is treated exactly like an absent one.
    if (proof == call.fields.end() || proof->second.empty()) {
        if (!options.acceptUnprovedIdentities)
            refusal = refuse(403, "an identity proof is required (\"identity_proof\")");
        return std::nullopt;
    }
    // The proof is checked before the address's failures: a valid proof is never refused because
    // others behind the same address (a carrier NAT, a proxy) sent bad ones. Only failures are
    // limited, and a blocked address learns nothing more of why its proofs fail.
    std::string address = addressKey(call.request.remoteAddress);
    // Set in advance for the case where the size check skips verify(), which otherwise receives
    // this string to report its own reason.
    std::string error = "the identity proof is too long";
    std::optional<VerifiedIdentity> verified;
    if (proof->second.size() <= maxProofLength)
        verified =
            options.verifiers->verify({call.field("platform"), call.field("platform_id"), proof->second, now()}, error);
    // The key is built from what the verifier returned, not from the request's fields.
    if (verified) return IdentityKey{verified->scheme, verified->pinnedKey};
    // The check and the count are separate steps, so failures of an address that is already
    // blocked are refused without being recorded again.
    if (failedByAddress.isBlocked(address, now())) {
        refusal = refuse(429, "too many failed attempts; try again later");
        return std::nullopt;
    }
    failedByAddress.record(address, now());
    refusal = refuse(403, error);
    return std::nullopt;
}

bool GameApi::takeSignin(Call& call) {
    // Counted once the proof is verified, so that bad proofs sent in a player's name cannot use
    // up the player's own sign-ins (those are limited as failures of their address).
    int64_t at = now();
    // The address is charged first and && stops there when it is at its limit, so the identity's
    // count is left alone. In the other direction, a refusal by the identity's limit has already
    // used one of the address's sign-ins.
    return signinsByAddress.take(addressKey(call.request.remoteAddress), at) &&
           signinsByIdentity.take(call.field("platform") + ":" + call.field("platform_id"), at);
}

std::optional<ApiResponse> GameApi::checkSignature(Call& call) {
    auto time = call.fields.find("time");
    auto hash = call.fields.find("hash");
    // handle() treats both names as optional, so a signed request that lacks either is caught only
    // here.
    if (time == call.fields.end() || hash == call.fields.end()) return refuse(400, "the request is not signed");
    // The signed text is the key followed by the values alone, with no names or separators. For a
    // score with mode "m", time "100" and value "250" it is the key, then "m100250".
    std::string input = options.signingKey;
    for (const auto& [name, value] : call.fields)
        if (name != "hash") input += value; // ascending key order, as the game signs
    // Bad signatures count against the account that sent them, not against its address.
    std::string account = std::to_string(call.account.id);
    // Comes before the comparison, so a blocked account is refused even when its signature is
    // right.
    if (badSignaturesByAccount.isBlocked(account, now()))
        return refuse(429, "too many bad signatures; try again later");
    // The comparison takes the same time wherever the first difference lies, so timing does not
    // show how much of a guess was correct.
    if (!constantTimeEquals(md5Hex(input), hash->second)) {
        badSignaturesByAccount.record(account, now());
        return refuse(403, "bad signature");
    }
    // Safe to dereference because handle() refused any "time" that does not parse with this bound.
    int64_t sentAt = *parseDigits(time->second, INT64_C(1) << 40);
    // The window applies in both directions and its edge is included. With 300 seconds and a
    // server time of 1000, times from 700 to 1300 pass, while 699 and 1301 are refused.
    int64_t distance = sentAt > now() ? sentAt - now() : now() - sentAt;
    if (distance > options.timeWindowSeconds) return refuse(403, "the request's time is too far from the server's");
    return std::nullopt;
}

ApiResponse GameApi::anonymousLogin(Call& call) {
    // Taken before anything is created, since each call that gets past this line adds an account
    // to the store.
    if (!signupsByAddress.take(addressKey(call.request.remoteAddress), now()))
        return refuse(429, "too many new accounts from this address; try again later");
    std::string token = newToken();
    Account account = store.createAccount(generatedName(), sha256(token), now());
    return loginAnswer(account, token);
}

ApiResponse GameApi::retrieveAccount(Call& call) {
    const std::string& platform = call.field("platform");
    const std::string& platformId = call.field("platform_id");
    // Both values go on to the verifier, the sign-in limiter's key and the store, so their form is
    // checked before any of these see them.
    if (!isWord(platform, 16)) return refuse(400, "bad \"platform\"");
    if (!isPrintableId(platformId, maxPlatformIdLength)) return refuse(400, "bad \"platform_id\"");
    std::optional<ApiResponse> refusal;
    std::optional<IdentityKey> proof = proveIdentity(call, refusal);
    // Test the refusal, not the proof: an empty proof without a refusal is a request that the
    // options accept unproved.
    if (refusal) return *refusal;
    if (!takeSignin(call)) return refuse(429, "too many sign-ins; try again later");
    std::string token = newToken();
    // The new token's hash goes into the lookup itself, and the plain token is returned only on
    // success. On the other outcomes it is simply dropped.
    RetrieveResult result = store.retrieve(platform, platformId, proof, sha256(token), now());
    // A player's first sign-in finds nothing: that is not a failure.
    if (result.outcome == RetrieveOutcome::NotFound)
        return refuse(200, "no account is tied to this identity", "not_found");
    // The proof itself was valid here, but its key is not the one tied to the identity, so it
    // still counts as a failure of the address.
    if (result.outcome == RetrieveOutcome::KeyRefused) {
        failedByAddress.record(addressKey(call.request.remoteAddress), now());
        return refuse(403, "this identity is tied to another key");
    }
    return loginAnswer(result.account, token);
}

ApiResponse GameApi::associateAccount(Call& call) {
    AssociationRequest association;
    association.accountId = call.account.id;
    association.platform = call.field("platform");
    association.platformId = call.field("platform_id");
    association.name = call.field("name");
    const std::string& replace = call.field("replace");
    if (!isWord(association.platform, 16)) return refuse(400, "bad \"platform\"");
    if (!isPrintableId(association.platformId, maxPlatformIdLength)) return refuse(400, "bad \"platform_id\"");
    // An empty name is passed on as empty instead of being refused. Any other is replaced by the
    // form that DisplayName::check returns.
    if (!association.name.empty()) {
        DisplayName::Checked name = DisplayName::check(association.name);
        if (!name.fault.empty()) return refuse(400, name.fault);
        association.name = name.name;
    }
    if (replace == "from_backend")
        association.replace = Replace::FromBackend;
    else if (replace == "from_local")
        association.replace = Replace::FromLocal;
    else
        return refuse(400, "\"replace\" is neither from_backend nor from_local");
    // Older games send no origin; an empty one is taken the same way.
    auto given = call.fields.find("origin");
    // Without a value, association.origin keeps the default that AssociationRequest gives it.
    const std::string origin = given == call.fields.end() ? std::string() : given->second;
    if (origin == "automatic")
        association.origin = AssociationOrigin::Automatic;
    else if (origin == "player")
        association.origin = AssociationOrigin::Player;
    else if (!origin.empty())
        return refuse(400, "\"origin\" is neither automatic nor player");
    std::optional<ApiResponse> refusal;
    association.proof = proveIdentity(call, refusal);
    if (refusal) return *refusal;
    std::string token = newToken();
    association.newToken = sha256(token);
    association.now = now();
    association.promptSeconds = options.associationPromptSeconds;
    AssociationResult result = store.associate(association);
    if (result.outcome == AssociationOutcome::KeyRefused) {
        failedByAddress.record(addressKey(call.request.remoteAddress), now());
        return refuse(403, "this identity is tied to another key");
    }
    // Status 200 with the result "fail": the client is expected to ask the player and send the
    // request again with the chosen "replace". The token made above is not handed out.
    if (result.outcome == AssociationOutcome::Conflict)
        return refuse(200, "this identity belongs to another account with progress; choose which one to keep");
    // Answers with the account the store returned, not call.account, as the association can settle
    // on a different one.
    return loginAnswer(result.account, token);
}

ApiResponse GameApi::setName(Call& call) {
    DisplayName::Checked name = DisplayName::check(call.field("name"));
    if (!name.fault.empty()) return refuse(400, name.fault);
    // The store decides whether the rename is still available. call.account.changedName was read
    // earlier in the request and may be out of date by now.
    RenameResult result = store.rename(call.account.id, name.name);
    if (result.outcome == RenameOutcome::AlreadyRenamed) return refuse(409, "this account has used its one rename");
    return success({{"data", userJson(result.account)}});
}

// Uses the account that authenticate() loaded, so no second lookup is made.
ApiResponse GameApi::profile(Call& call) { return success({{"data", userJson(call.account)}}); }

ApiResponse GameApi::setPushId(Call& call) {
    const std::string& pushId = call.field("onesignalid");
    // An empty id says the device has no subscription any more: it clears the stored one.
    if (!pushId.empty() && !isPrintableId(pushId, maxPushIdLength)) return refuse(400, "bad \"onesignalid\"");
    store.setPushId(call.account.id, pushId);
    return success();
}

ApiResponse GameApi::submitScore(Call& call) {
    const std::string& mode = call.field("mode");
    if (!isWord(mode, 16)) return refuse(400, "bad \"mode\"");
    auto value = parseDigits(call.field("value"), maxScore);
    if (!value) return refuse(400, "\"value\" is not a score");
    // One instant serves the limiter, the week and the write, so a request on the edge of a week
    // cannot be stamped in one week and ranked in another.
    int64_t at = now();
    if (!scoresByAccount.take(std::to_string(call.account.id), at))
        return refuse(429, "too many scores; try again later");
    // The verified hash goes along as the mark of this request. Since the time is part of the
    // signed text, the same mode, value and time always give the same hash, which lets a repeat be
    // recognised.
    ScoreWrite write =
        store.submitScore(call.account.id, mode, *value, weekStart(at), call.field("hash"), at, options.scoreRule);
    if (write.outcome == SignedWrite::Replayed) return refuse(409, "this request was received before");
    if (write.outcome == SignedWrite::Implausible) {
        // The permitted height goes to the log only; the client is not told it.
        log("refused score " + std::to_string(*value) + " from account " + std::to_string(call.account.id) +
            ": at most " + std::to_string(write.allowed) + " can be climbed since its previous score");
        return refuse(422, "the score is higher than a balloon can climb in the time played");
    }
    return success();
}

ApiResponse GameApi::topByMode(Call& call) {
    const std::string& mode = call.field("mode");
    const std::string& type = call.field("type");
    if (!isWord(mode, 16)) return refuse(400, "bad \"mode\"");
    if (type != "weekly" && type != "total") return refuse(400, "\"type\" is neither weekly nor total");
    if (call.field("location") != "world") return refuse(400, "\"location\" must be world");
    auto limit = parseDigits(call.field("limit"), maxBoardLimit);
    // Zero is refused separately because parseDigits is given only an upper bound.
    if (!limit || *limit == 0) return refuse(400, "\"limit\" must be 1 to 100");

    int64_t period = type == "weekly" ? weekStart(now()) : allTimePeriod;
    std::vector<BoardRow> rows = store.topScores(mode, period, static_cast<int>(*limit));
    json users = json::array();
    // Stays 0 when the caller is not among the rows fetched. With a limit of 10, a player in
    // eleventh place gets rank 0, not 11.
    int rank = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        bool isCaller = rows[i].accountId == call.account.id;
        // The rank is the position in the list counted from 1, so equal scores still get different
        // ranks, in the order the store returned them.
        if (isCaller) rank = static_cast<int>(i) + 1;
        users.push_back({{"name", rows[i].name},
                         {"score", std::to_string(rows[i].score)},
                         {"continent", ""},
                         {"country", ""},
                         {"city", ""},
                         {"isCurrentUser", isCaller}});
    }
    return success({{"data", {{"users", std::move(users)}, {"rank", rank}}}});
}

ApiResponse GameApi::getProgress(Call& call) {
    auto progress = store.progress(call.account.id);
    // Status 200, so that a player who has never saved can be told apart from a failed request.
    if (!progress) return refuse(200, "no progress is saved for this account", "not_found");
    return success({{"progress", *progress}});
}

ApiResponse GameApi::saveProgress(Call& call) {
    const std::string& progress = call.field("progress");
    // Checked before the limiter, so a malformed save does not use up the account's allowance.
    if (std::string fault = checkProgress(progress); !fault.empty()) return refuse(400, fault);
    if (!progressByAccount.take(std::to_string(call.account.id), now()))
        return refuse(429, "too many progress saves; try again later");
    if (store.saveProgress(call.account.id, progress, call.field("hash"), now()) != SignedWrite::Stored)
        return refuse(409, "this request was received before");
    return success({{"progress", progress}});
}

ApiResponse GameApi::config(Call&) { return success({{"data", configJson(store.config())}}); }

// The web build's settings that belong to the deployment rather than to the build: the
// signing key, which every copy of the game holds anyway.
ApiResponse GameApi::webConfig(Call&) {
    if (!options.publishSigningKey) return refuse(404, "this server serves no web build");
    return success({{"data", {{"enc_str", options.signingKey}}}});
}

ApiResponse GameApi::configByKey(Call& call) {
    const std::string& key = call.field("key");
    // The whole configuration is read and searched in order; the first entry with this key is the
    // answer.
    for (const auto& entry : store.config())
        if (entry.key == key) return success({{"data", {{"key", entry.key}, {"value", entry.value}}}});
    return refuse(200, "no such configuration key", "not_found");
}

ApiResponse GameApi::configByKeys(Call& call) {
    std::vector<std::string> keys;
    const std::string& list = call.field("keys");
    // The loop uses <= so that the piece after a last comma is kept, even when empty. "a,b" gives
    // "a" and "b" and stops at start 4, "a," gives "a" and an empty key, and an empty list gives
    // one empty key.
    for (size_t start = 0; start <= list.size();) {
        size_t end = std::min(list.find(',', start), list.size());
        keys.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    if (keys.size() > maxConfigKeys) return refuse(400, "too many keys");
    std::vector<ConfigEntry> chosen;
    // The answer follows the store's order, not the caller's. Unknown keys are left out without an
    // error, and a key asked for twice yields its entry once.
    for (const auto& entry : store.config())
        if (std::find(keys.begin(), keys.end(), entry.key) != keys.end()) chosen.push_back(entry);
    return success({{"data", configJson(chosen)}});
}

ApiResponse GameApi::uploadAnalytics(Call& call) {
    const std::string& device = call.field("device");
    if (device.size() < 16 || device.size() > 64 || device.find_first_not_of("0123456789abcdef") != std::string::npos)
        return refuse(400, "bad \"device\" (16 to 64 lower-case hexadecimal digits)");
    // 2^53 is the end of the range in which a double holds every whole number exactly, which
    // matters to clients that keep numbers as doubles.
    auto batch = parseDigits(call.field("batch"), INT64_C(1) << 53);
    if (!batch || *batch == 0) return refuse(400, "\"batch\" is not a batch number");
    const std::string& events = call.field("events");
    if (events.size() > maxAnalyticsBytes)
        return refuse(413, "the batch is larger than " + std::to_string(maxAnalyticsBytes) + " bytes");

    // The time is fixed here and used again for the limiters and the clean-up below. The
    // initialisers are matched by position, so they must follow the member order of
    // AnalyticsBatch.
    AnalyticsBatch upload{call.account.id, device, *batch, {}, now(), options.analyticsEventCap};
    // Uses < where configByKeys uses <=, so a newline at the end does not add an empty piece.
    for (size_t start = 0; start < events.size();) {
        size_t end = std::min(events.find('\n', start), events.size());
        std::string_view line(events.data() + start, end - start);
        // Moved on before the blank-line test, because its continue would otherwise return to the
        // same line for ever.
        start = end + 1;
        if (line.empty()) continue;
        // Tested before a record is added and blank lines do not count, so 500 events are accepted
        // and the 501st refuses the whole batch.
        if (upload.records.size() == maxAnalyticsEvents)
            return refuse(413, "the batch holds more than " + std::to_string(maxAnalyticsEvents) + " events");
        // Events are numbered from 1 without blank lines, so this number can be lower than the
        // line's position in the text.
        std::string where = "event " + std::to_string(upload.records.size() + 1);
        if (line.size() > maxAnalyticsLineBytes)
            return refuse(413, where + " is longer than " + std::to_string(maxAnalyticsLineBytes) + " bytes");
        // The last argument turns exceptions off: malformed text yields a discarded value, for
        // which is_object() is false, so it ends in the same 400 as JSON of the wrong shape.
        json record = json::parse(line, nullptr, false);
        if (!record.is_object() || !record.contains("time") || !record["time"].is_string() ||
            !record.contains("service") || !record["service"].is_string())
            return refuse(400, where + " is not an analytics record (a JSON object with \"time\" and \"service\")");
        // Optional, unlike the other two: a missing "event" or one that is not a string is stored
        // as empty text and does not refuse the batch.
        std::string event = record.contains("event") && record["event"].is_string() ? record["event"].get<std::string>()
                                                                                    : std::string();
        upload.records.push_back({record["time"].get<std::string>(), record["service"].get<std::string>(),
                                  std::move(event), std::string(line)});
    }
    if (upload.records.empty()) return refuse(400, "the batch holds no events");
    // Both limits are taken only once the batch has proved well formed, so a malformed one costs
    // nothing. A batch refused by the account's limit has already used one of the address's.
    if (!analyticsByAddress.take(addressKey(call.request.remoteAddress), upload.now))
        return refuse(429, "too many analytics batches from this address; try again later");
    if (!analyticsByAccount.take(std::to_string(call.account.id), upload.now))
        return refuse(429, "too many analytics batches; try again later");
    // Runs before the batch is added, so the room it frees is there for this batch when the store
    // is near its cap.
    expireAnalytics(upload.now);
    BatchWrite write = store.addAnalyticsBatch(upload);
    // A batch the device sends again because it never saw the answer is acknowledged, not stored twice.
    if (write == BatchWrite::AlreadyStored) return success({{"stored", 0}, {"duplicate", true}});
    if (write == BatchWrite::Full)
        return refuse(507, "the server holds as many analytics events as it keeps; send the batch again later");
    return success({{"stored", upload.records.size()}, {"duplicate", false}});
}

void GameApi::expireAnalytics(int64_t at) {
    if (options.analyticsRetentionDays <= 0) return;
    // The exchange succeeds only while the stored time is still the one read here, so of several
    // uploads that find a pass due, one wins. If 1000 is due and an upload arrives at 1005, the
    // winner sets 1065 and the rest return. The initial 0 makes the first upload after a start run
    // a pass.
    int64_t due = nextAnalyticsUpkeep.load();
    // One upload runs the pass; the others go on meanwhile.
    if (at < due || !nextAnalyticsUpkeep.compare_exchange_strong(due, at + analyticsUpkeepSeconds)) return;
    // With 90 days the cut-off lies 7776000 seconds before this upload. A pass that removes its
    // full 1000 events makes the next one due at once instead of after a minute.
    int removed = store.removeAnalyticsBefore(at - options.analyticsRetentionDays * 86400, analyticsRemovalPass);
    // More may be waiting: the next upload removes the next piece.
    if (removed >= analyticsRemovalPass) nextAnalyticsUpkeep.store(at);
}

// Makes no store call, so it shows that the process answers even when the store does not.
ApiResponse GameApi::health(Call&) { return success(); }

ApiResponse GameApi::readiness(Call&) {
    // Unlike health(), this depends on the store, so a server that is running but cannot write
    // reports itself as not ready.
    if (!store.canWrite()) return refuse(503, "the store cannot write");
    return success();
}

} // namespace updraft::server
