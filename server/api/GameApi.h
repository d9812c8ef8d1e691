#pragma once

#include "server/api/Form.h"
#include "server/api/RateLimiter.h"
#include "server/identity/IdentityVerifiers.h"
#include "server/store/Store.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace updraft::server {

// One request as the HTTP layer hands it over; nothing in it is trusted.
struct ApiRequest {
    std::string method;        // "GET" or "POST"
    std::string path;          // without the query
    std::string query;         // the text after "?", still escaped
    std::string body;          // form-urlencoded for POST
    std::string authorization; // the Authorization header, empty when absent
    std::string remoteAddress; // the client's address (behind a trusted proxy, the one it reported)
};

struct ApiResponse {
    int status = 200;
    nlohmann::json body; // always an object with "result"; refusals add "message"
};

// The game service API: every endpoint the game calls, on top of a Store. Holds no state of
// its own beyond the rate limiters' counters, and those too can live in the store, so several
// servers can share one store and answer alike.
class GameApi {
public:
    struct Options {
        std::string signingKey; // shared with the game's "enc_str" setting
        // The server serves the game's web build (--web-root), which has no key of its own: its
        // page asks for this one (GET /api/v1/web/config) before the game starts.
        bool publishSigningKey = false;
        int64_t timeWindowSeconds = 300;        // accepted distance of a signed request's "time"
        int64_t associationPromptSeconds = 600; // how long a refused association waits for the answer
        // Failed authentications (unknown tokens, bad identity proofs) per address, and bad
        // signatures per account, in one window before 429. A valid token is never refused.
        int failedAuthLimit = 30;
        int64_t failedAuthWindowSeconds = 60;
        int signupLimit = 60; // anonymous accounts made per address and window
        int64_t signupWindowSeconds = 3600;
        // Sign-ins with a valid proof (each issues a token) per identity and per address and window:
        // a proof that can be replayed must not give unlimited sign-ins.
        int signinIdentityLimit = 20;
        int signinAddressLimit = 300;
        int64_t signinWindowSeconds = 3600;
        // A token not used for this long is refused as unknown (401): counted from its last use,
        // so a player who keeps playing stays signed in, and a lost or stolen device's sign-in ends.
        int64_t tokenLifetimeSeconds = 180 * 24 * 3600;
        int scoreLimit = 12; // scores an account submits per window
        int64_t scoreWindowSeconds = 60;
        int analyticsLimit = 6; // analytics batches an account uploads per window (the game sends one a minute)
        int64_t analyticsWindowSeconds = 60;
        // Analytics batches per address and window: every device behind one address (a carrier
        // NAT) sends one a minute, and accounts are cheap to make, so the account's limit alone
        // does not bound what one address adds.
        int analyticsAddressLimit = 60;
        // Analytics events the store holds at most (0: no cap). At the cap new batches are refused
        // (507) rather than the oldest dropped: a flood cannot push out what players sent before,
        // and a refused batch is not lost, as the game keeps it and sends it again later.
        int64_t analyticsEventCap = 5000000;
        // Events whose batch arrived more than this many days ago are removed (0: kept for ever),
        // a bounded piece at a time during uploads, so no write waits long behind the removal.
        int64_t analyticsRetentionDays = 90;
        int progressLimit = 30; // progress saves an account makes per window
        int64_t progressWindowSeconds = 60;
        // Sign-ins without "identity_proof", for clients older than proofs: anyone who knows a
        // player's platform id can then take over an identity that has no pinned key yet.
        bool acceptUnprovedIdentities = false;
        // The verifiers of identity proofs; the standard set when empty.
        std::shared_ptr<const IdentityVerifiers> verifiers;
        ScoreRule scoreRule{0, 60}; // pointsPerSecond 0: the built-in levels' pace
        // Where the limiters count: this process when null; the store's shared counts for a
        // deployment of several servers.
        SharedCounters* sharedCounters = nullptr;
        std::function<int64_t()> clock;              // Unix seconds; the system clock when empty
        std::function<void(const std::string&)> log; // one line; standard error when empty
    };

    // Refusals of the limiters, for the metrics.
    struct LimiterRefusals {
        uint64_t failedAuthentications = 0;
        uint64_t badSignatures = 0;
        uint64_t signups = 0;
        uint64_t scores = 0;
        uint64_t analyticsBatches = 0; // of an account or of an address
        uint64_t progressSaves = 0;
    };

    // What one analytics upload may hold.
    static constexpr size_t maxAnalyticsBytes = 64 * 1024; // the "events" field, decoded
    static constexpr size_t maxAnalyticsEvents = 500;
    static constexpr size_t maxAnalyticsLineBytes = 4096;
    // Old analytics events removed in one pass, and how long passes wait once none are left.
    static constexpr int analyticsRemovalPass = 1000;
    static constexpr int64_t analyticsUpkeepSeconds = 60;

    GameApi(Store& store, Options options);

    ApiResponse handle(const ApiRequest& request);
    // False for the requests that only read (boards, profile, progress, configuration, health),
    // true for any other: it may wait for a write to be committed, so run it where waiting
    // blocks nothing else.
    static bool mayWaitForWrites(const std::string& method, const std::string& path);
    // Whether a request may wait for the store: the writes, and with a store across the network
    // (`remoteStore`: PostgreSQL) its reads as well. The health check never waits for a query.
    static bool mayWaitForTheStore(const std::string& method, const std::string& path, bool remoteStore);
    LimiterRefusals limiterRefusals() const;

private:
    struct Call;
    using Handler = ApiResponse (GameApi::*)(Call&);

    ApiResponse anonymousLogin(Call& call);
    ApiResponse retrieveAccount(Call& call);
    ApiResponse associateAccount(Call& call);
    ApiResponse setName(Call& call);
    ApiResponse profile(Call& call);
    ApiResponse setPushId(Call& call);
    ApiResponse submitScore(Call& call);
    ApiResponse topByMode(Call& call);
    ApiResponse getProgress(Call& call);
    ApiResponse saveProgress(Call& call);
    ApiResponse config(Call& call);
    ApiResponse configByKey(Call& call);
    ApiResponse configByKeys(Call& call);
    ApiResponse uploadAnalytics(Call& call);
    ApiResponse health(Call& call);
    ApiResponse webConfig(Call& call);
    ApiResponse readiness(Call& call);

    std::optional<ApiResponse> authenticate(Call& call);
    // Keeps the token's last use current enough for its lifetime and for the account's cap.
    void noteTokenUse(const Call& call, const TokenHash& token, const Account& account);
    std::optional<ApiResponse> checkSignature(Call& call);
    // The verified proof of the call's identity; nullopt with `refusal` set when refused, and
    // nullopt with no refusal for an unproved request that the options allow.
    std::optional<IdentityKey> proveIdentity(Call& call, std::optional<ApiResponse>& refusal);
    // Counts one sign-in of the call's identity from its address; false when either is at its limit.
    bool takeSignin(Call& call);
    int64_t now() const;
    void log(const std::string& line) const;
    // Removes one pass of expired analytics events when one is due.
    void expireAnalytics(int64_t now);

    Store& store;
    Options options;
    RateLimiter failedByAddress;
    RateLimiter badSignaturesByAccount;
    RateLimiter signupsByAddress;
    RateLimiter signinsByIdentity;
    RateLimiter signinsByAddress;
    RateLimiter scoresByAccount;
    RateLimiter analyticsByAccount;
    RateLimiter analyticsByAddress;
    RateLimiter progressByAccount;
    std::atomic<int64_t> nextAnalyticsUpkeep{0};
};

} // namespace updraft::server
