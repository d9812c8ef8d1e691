#pragma once

#include "platform/services/FakeReply.h"
#include "platform/services/GameIdentity.h"

#include <deque>
#include <string>
#include <vector>

namespace updraft {

// Game services for tests: every call is recorded in `calls`; the test sets the state and how
// sign-in and credentials answer, and answers waiting calls itself.
class FakeGameIdentity final : public GameIdentity {
public:
    bool signedIn = false;
    std::string id = "fake-player";
    std::string name = "Fake Player";
    FakeReply signInReply = FakeReply::Answer;     // Answer: signed in, true; Fail: false
    FakeReply credentialReply = FakeReply::Answer; // Answer: `credential`; Fail: none
    std::string credential = "v1.ed25519.fake-key.0.fake-signature";

    // "activate", "signIn", "fetchCredential <platform>", in call order.
    std::vector<std::string> calls;

    void activate() override;
    bool isSignedIn() const override { return signedIn; }
    void signIn(std::function<void(bool success)> onResult) override;
    std::string playerId() const override { return signedIn ? id : std::string(); }
    std::string displayName() const override { return signedIn ? name : std::string(); }
    void fetchCredential(std::string_view platform,
                         std::function<void(std::optional<std::string> credential)> onCredential) override;

    size_t pendingSignIns() const { return signIns.size(); }
    size_t pendingCredentials() const { return credentials.size(); }
    // Answers the oldest waiting call; false when none waits. A successful sign-in signs in.
    bool answerSignIn(bool success);
    bool answerCredential(std::optional<std::string> value);

private:
    std::deque<std::function<void(bool)>> signIns;
    std::deque<std::function<void(std::optional<std::string>)>> credentials;
};

} // namespace updraft
