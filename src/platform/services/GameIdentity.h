#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace updraft {

// The platform's game-services identity: the player signed in to the device's game services.
// Callbacks run on the main thread, never inside the call that asked (a later frame).
class GameIdentity {
public:
    virtual ~GameIdentity() = default;

    // Starts the platform's game services; the game does it once per process.
    virtual void activate() = 0;
    virtual bool isSignedIn() const = 0;
    // Asks the platform to sign the player in; onResult(true) once signed in, false when refused.
    virtual void signIn(std::function<void(bool success)> onResult) = 0;
    // The signed-in player's id and display name; empty while signed out.
    virtual std::string playerId() const = 0;
    virtual std::string displayName() const = 0;
    // A proof of the identity for the backend (see makeIdentityCredential), made for `platform`
    // (the text the game sends as "platform"); none while signed out or when it cannot be made.
    virtual void fetchCredential(std::string_view platform,
                                 std::function<void(std::optional<std::string> credential)> onCredential) = 0;
};

} // namespace updraft
