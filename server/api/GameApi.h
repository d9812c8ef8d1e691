#pragma once

#include "server/api/Form.h"
#include "server/api/RateLimiter.h"
#include "server/store/Store.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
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
    std::string remoteAddress;
};

struct ApiResponse {
    int status = 200;
    nlohmann::json body; // always an object with "result"; refusals add "message"
};

// The game service API: every endpoint the game calls, on top of a Store. Holds no state of
// its own beyond the failed-authentication counters, so several servers can share one store.
class GameApi {
public:
    struct Options {
        std::string signingKey;                 // shared with the game's "enc_str" setting
        int64_t timeWindowSeconds = 300;        // accepted distance of a signed request's "time"
        int64_t associationPromptSeconds = 600; // how long a refused association waits for the answer
        int failedAuthLimit = 30;               // failed authentications per address and window
        int64_t failedAuthWindowSeconds = 60;
        std::function<int64_t()> clock; // Unix seconds; the system clock when empty
    };

    GameApi(Store &store, Options options);

    ApiResponse handle(const ApiRequest &request);

private:
    struct Call;
    using Handler = ApiResponse (GameApi::*)(Call &);

    ApiResponse anonymousLogin(Call &call);
    ApiResponse retrieveAccount(Call &call);
    ApiResponse associateAccount(Call &call);
    ApiResponse setName(Call &call);
    ApiResponse profile(Call &call);
    ApiResponse setPushId(Call &call);
    ApiResponse submitScore(Call &call);
    ApiResponse topByMode(Call &call);
    ApiResponse getProgress(Call &call);
    ApiResponse saveProgress(Call &call);
    ApiResponse config(Call &call);
    ApiResponse configByKey(Call &call);
    ApiResponse configByKeys(Call &call);

    std::optional<ApiResponse> authenticate(Call &call);
    std::optional<ApiResponse> checkSignature(Call &call);
    int64_t now() const;

    Store &store;
    Options options;
    RateLimiter failedAuthentications;
};

} // namespace updraft::server
