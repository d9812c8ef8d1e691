#pragma once

#include "backend/LoadingItem.h"
#include "platform/core/Singleton.h"
#include "platform/net/HttpClient.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace updraft {

// The one place where the game talks HTTP to its backend. Each request gets a timestamp, its
// player token moves into the Authorization header, it is signed when asked, and its answer
// comes back through exactly one of two callbacks (none once it was stopped), on the main
// thread inside the frame loop. Lives on its own object that survives scene loads, so
// requests outlive the scene that started them unless that scene stops them.
class ServerComponent : public PersistentSingleton<ServerComponent> {
public:
    // Request fields; send changes the caller's dictionary in place (adds "time" and maybe
    // "hash", removes "token"), so every request needs a fresh one.
    using Parameters = std::map<std::string, std::string>;
    using ErrorCallback = std::function<void(const std::string& text)>;
    template <class T>
    using Callback = std::function<void(const T& record)>;

    // The singleton, created on an object "singlton ServerComponent" that survives scene
    // loads on first use (and again if that object was destroyed).
    static ServerComponent& Instance();

    // Whole seconds since 1970-01-01 00:00:00 UTC, by the server's clock as far as the answers'
    // Date headers tell it: a device whose clock is off still signs requests the server accepts.
    static int64_t time();
    // The server's clock minus this device's, in seconds, as last measured (0 within 2 s).
    static int64_t clockOffset();
    // The MD5 digest of the UTF-8 bytes of `text`, as 32 lower-case hexadecimal digits.
    static std::string MD5Hash(std::string_view text);

    // Sends a request to `service` (the full URL) and returns its handle at once. `method` is
    // "POST" (a form body) or anything else for a GET (the fields in the query). `parameters`
    // may be null. A successful answer is decoded into a T (a ServerResponse record) and
    // handed to `callback`; a failure's text goes to `onError`. `isSecure` adds the "hash"
    // signature over encStr and the field values in ascending key order.
    template <class T>
    LoadingItemPtr send(const std::string& service, const std::string& method, Parameters* parameters,
                        Callback<T> callback, ErrorCallback onError, bool isSecure = false) {
        BodyCallback decode;
        if (callback)
            decode = [callback = std::move(callback)](const nlohmann::json& body) {
                T record;
                fromJson(body, record);
                callback(record);
            };
        return sendRequest(service, method, parameters, std::move(decode), std::move(onError), isSecure);
    }

    // Cancels one request silently; nothing happens for an answered, stopped or not
    // stoppable item.
    void stop(LoadingItemPtr item);
    // Stops every item, from the last sent to the first.
    void stopAll();

    std::vector<LoadingItemPtr> loadingItems;                        // in flight, in sending order
    std::map<const HttpTransfer*, LoadingItemPtr> loadingDictionary; // finds an answer's item
    std::string encStr;                                              // the signing key ("enc_str")

    // The transport underneath, registered with the engine on first use.
    HttpClient& client();

    ~ServerComponent() override;
    void awake() override;

private:
    using BodyCallback = std::function<void(const nlohmann::json& body)>;

    LoadingItemPtr sendRequest(const std::string& service, const std::string& method, Parameters* parameters,
                               BodyCallback callback, ErrorCallback onError, bool isSecure);
    Routine waitForCallback(std::shared_ptr<HttpTransfer> www, BodyCallback callback, ErrorCallback onError,
                            std::string service);

    std::unique_ptr<HttpClient> http;
};

} // namespace updraft
