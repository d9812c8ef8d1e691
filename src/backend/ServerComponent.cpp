#include "ServerComponent.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/io/Md5.h"
#include "platform/net/FormEncoding.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>

namespace updraft {
namespace {

constexpr size_t loggedBodyLimit = 2000;

// Date headers have whole seconds and the answer takes a moment to arrive: smaller offsets are
// noise, not a wrong clock.
constexpr int64_t offsetNoiseSeconds = 2;
std::atomic<int64_t> measuredOffset{0};

int64_t deviceSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Follows the server's clock from an answer's Date header.
void measureClockOffset(const HttpResponse& response) {
    int64_t serverSeconds = parseHttpDate(response.date);
    if (serverSeconds < 0) return;
    int64_t offset = serverSeconds - deviceSeconds();
    int64_t previous = measuredOffset.exchange(std::abs(offset) > offsetNoiseSeconds ? offset : 0);
    if (std::abs(offset) > offsetNoiseSeconds && std::abs(offset - previous) > offsetNoiseSeconds)
        logLine("this device's clock is " + std::to_string(offset) + " s off the server's; requests use the server's");
}

// The URL without its query, for the log.
std::string withoutQuery(const std::string& url) { return url.substr(0, url.find('?')); }

// The failure text of an error answer: the body's "message" member when the body is a JSON
// object that has one (a body starting with "503" is never read), else the client's text.
std::string failureText(const HttpResponse& response) {
    const std::string& body = response.body;
    if (!body.empty() && !body.starts_with("503")) {
        nlohmann::json json = nlohmann::json::parse(body, nullptr, false);
        if (json.is_object()) {
            auto message = json.find("message");
            if (message != json.end() && !message->is_null())
                return message->is_string() ? message->get<std::string>() : message->dump();
        }
    }
    return response.error;
}

// Login answers carry the player token; the debug log shows every other member.
void hideTokens(nlohmann::json& json) {
    if (json.is_object()) {
        for (auto& [key, value] : json.items()) {
            if (key == "token" && !value.is_null())
                value = "(hidden)";
            else
                hideTokens(value);
        }
    } else if (json.is_array()) {
        for (auto& element : json) hideTokens(element);
    }
}

bool holdsControlCharacters(std::string_view text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

} // namespace

ServerComponent& ServerComponent::Instance() { return ensure("singlton ServerComponent"); }

int64_t ServerComponent::time() { return deviceSeconds() + measuredOffset.load(); }

int64_t ServerComponent::clockOffset() { return measuredOffset.load(); }

std::string ServerComponent::MD5Hash(std::string_view text) { return md5Hex(text); }

ServerComponent::~ServerComponent() {
    if (http && Engine::exists()) Engine::current().removeSystem(*http);
}

void ServerComponent::awake() {
    if (!claimInstance()) return;
    encStr = Settings::instance().get("enc_str");
}

HttpClient& ServerComponent::client() {
    if (!http) {
        http = std::make_unique<HttpClient>();
        Engine::current().addSystem(*http);
    }
    return *http;
}

LoadingItemPtr ServerComponent::sendRequest(const std::string& service, const std::string& method,
                                            Parameters* parameters, BodyCallback callback, ErrorCallback onError,
                                            bool isSecure) {
    auto item = std::make_shared<LoadingItem>();
    item->stoppable = true;

    std::string token;
    if (parameters) {
        if (!parameters->contains("time")) (*parameters)["time"] = std::to_string(time());
        if (auto it = parameters->find("token"); it != parameters->end()) {
            token = it->second;
            parameters->erase(it);
        }
    }
    if (isSecure && parameters) {
        std::string hashInput = encStr;
        for (const auto& [key, value] : *parameters)
            if (key != "hash") hashInput += value;
        (*parameters)["hash"] = MD5Hash(hashInput);
    }
    if (holdsControlCharacters(token)) {
        // Such a token could split the header; the request goes out without one instead.
        logLine("player token ignored: it holds control characters");
        token.clear();
    }

    HttpRequest request;
    std::string fields = parameters ? formEncode(*parameters) : std::string();
    if (method == "POST") {
        request.method = "POST";
        request.url = service;
        request.body = std::move(fields);
        request.contentType = "application/x-www-form-urlencoded";
    } else {
        request.method = "GET";
        request.url = service + "?" + fields;
    }
    if (!token.empty()) request.headers.push_back("Authorization: Bearer " + token);
    request.extraCaFile = Settings::instance().get("backend_ca_file");
    // A stalled server must not hold a request (and a "LOADING" pop-up) for minutes.
    request.totalTimeout =
        std::chrono::seconds(std::max<long long>(1, Settings::instance().getInt("backend_timeout_seconds", 20)));

    item->www = client().start(std::move(request));
    item->completed = false;
    item->routine = startRoutine(waitForCallback(item->www, std::move(callback), std::move(onError), service));
    loadingDictionary[item->www.get()] = item;
    loadingItems.push_back(item);
    return item;
}

Routine ServerComponent::waitForCallback(std::shared_ptr<HttpTransfer> www, BodyCallback callback,
                                         ErrorCallback onError, std::string service) {
    // The condition holds a plain pointer (this frame's `www` keeps the transfer alive) and the
    // awaiter is a named local: GCC 12 destroys temporaries of a co_await expression twice,
    // which would release a captured shared_ptr one time too many.
    const HttpTransfer* transfer = www.get();
    auto finished = waitUntil([transfer] { return transfer->isDone(); });
    co_await finished;

    auto entry = loadingDictionary.find(www.get());
    if (entry == loadingDictionary.end() || entry->second->completed) co_return;
    LoadingItemPtr item = entry->second;
    item->completed = true;
    std::erase(loadingItems, item);
    loadingDictionary.erase(entry);

    const HttpResponse& response = www->response();
    measureClockOffset(response);
    item->answerStatus = response.status;
    if (response.isError) {
        std::string text = failureText(response);
        logLine("request to " + withoutQuery(service) + " failed: " + text);
        if (onError) onError(text);
        co_return;
    }
    if (!callback) co_return;

    nlohmann::json body = nlohmann::json::parse(response.body, nullptr, false);
    if (body.is_discarded()) {
        logDebug(response.body.substr(0, loggedBodyLimit));
        if (onError) onError("The server's answer is not valid JSON");
        co_return;
    }
    nlohmann::json shown = body;
    hideTokens(shown);
    logDebug(shown.dump().substr(0, loggedBodyLimit));
    if (!body.is_object()) {
        if (onError) onError("The server's answer is not a JSON object");
        co_return;
    }
    callback(body);
}

void ServerComponent::stop(LoadingItemPtr item) {
    if (!item) return;
    auto position = std::find(loadingItems.begin(), loadingItems.end(), item);
    if (position == loadingItems.end() || !item->stoppable) return;
    if (!item->completed) {
        item->completed = true;
        stopRoutine(item->routine);
        try {
            if (item->www && http) http->cancel(*item->www);
        } catch (const std::exception&) {
            logLine("error in disposing www item.");
        }
        item->routine = {};
    }
    if (item->www) loadingDictionary.erase(item->www.get());
    item->www.reset();
    loadingItems.erase(position);
}

void ServerComponent::stopAll() {
    for (size_t i = loadingItems.size(); i-- > 0;)
        if (i < loadingItems.size()) stop(loadingItems[i]);
}

} // namespace updraft
