#include "FakeGameIdentity.h"

namespace updraft {

void FakeGameIdentity::activate() { calls.emplace_back("activate"); }

void FakeGameIdentity::signIn(std::function<void(bool success)> onResult) {
    calls.emplace_back("signIn");
    if (signInReply == FakeReply::Wait) {
        signIns.push_back(std::move(onResult));
        return;
    }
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
    answerCredential(credentialReply == FakeReply::Answer && signedIn ? std::optional(credential) : std::nullopt);
}

bool FakeGameIdentity::answerSignIn(bool success) {
    if (signIns.empty()) return false;
    auto callback = std::move(signIns.front());
    signIns.pop_front();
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
