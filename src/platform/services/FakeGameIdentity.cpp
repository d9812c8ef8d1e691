/*
 * Plays the game-services identity for tests, answering sign-in and credential requests from two
 * queues. In Wait mode a callback joins the back of its queue until the test releases it;
 * otherwise it passes through the same answer method before the request returns.
 */
#include "FakeGameIdentity.h"

#include "platform/services/IdentityKey.h"

#include <chrono>
#include <map>

namespace updraft {

std::optional<std::string> FakeGameIdentity::proofFor(std::string_view platform, const std::string& playerId) {
    static std::map<std::string, IdentityKey> keys;
    auto it = keys.find(playerId);
    // The key is made on the first request for a player and shared by all instances, whatever the
    // platform.
    if (it == keys.end()) it = keys.emplace(playerId, IdentityKey::generate()).first;
    long long now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    return makeIdentityCredential(it->second, platform, playerId, now);
}

void FakeGameIdentity::activate() { calls.emplace_back("activate"); }

void FakeGameIdentity::signIn(std::function<void(bool success)> onResult) {
    calls.emplace_back("signIn");
    if (signInReply == FakeReply::Wait) {
        signIns.push_back(std::move(onResult));
        return;
    }
    // Put at the front so that answerSignIn takes this callback, not an older one left from Wait
    // mode.
    signIns.push_front(std::move(onResult));
    answerSignIn(signInReply == FakeReply::Answer);
}

void FakeGameIdentity::fetchCredential(std::string_view platform,
                                       std::function<void(std::optional<std::string> credential)> onCredential) {
    calls.push_back("fetchCredential " + std::string(platform));
    if (credentialReply == FakeReply::Wait) {
        credentials.push_back(std::move(onCredential));
        return;
    }
    credentials.push_front(std::move(onCredential));
    // Stays empty on Fail or while signed out, so the callback gets no credential.
    std::optional<std::string> answer;
    if (credentialReply == FakeReply::Answer && signedIn)
        answer = credential.empty() ? proofFor(platform, id) : std::optional(credential);
    answerCredential(answer);
}

bool FakeGameIdentity::answerSignIn(bool success) {
    if (signIns.empty()) return false;
    auto callback = std::move(signIns.front());
    signIns.pop_front();
    // Set before the callback runs, so a callback that asks for the player id gets it.
    if (success) signedIn = true;
    if (callback) callback(success);
    return true;
}

bool FakeGameIdentity::answerCredential(std::optional<std::string> value) {
    if (credentials.empty()) return false;
    auto callback = std::move(credentials.front());
    credentials.pop_front();
    if (callback) callback(std::move(value));
    return true;
}

} // namespace updraft
