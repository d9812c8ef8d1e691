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
    // The credential answered; empty: a real proof of `id`, signed now with a key this process
    // keeps for that id (so a second install of the same identity proves it with the same key,
    // as a phone's game-services account would).
    std::string credential;

    // "activate", "signIn", "fetchCredential <platform>", in call order.
    std::vector<std::string> calls;

    void activate() override;
    bool isSignedIn() const override { return signedIn; }
    void signIn(std::function<void(bool success)> onResult) override;
    std::string playerId() const override { return signedIn ? id : std::string(); }
    std::string displayName() const override { return signedIn ? name : std::string(); }
    void fetchCredential(std::string_view platform,
                         std::function<void(std::optional<std::string> credential)> onCredential) override;

    // The proof this process's fakes give for `playerId` on `platform`, signed now: what a test
    // that ties an identity by hand sends, so the server pins the key the game's fake uses.
    static std::optional<std::string> proofFor(std::string_view platform, const std::string& playerId);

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
