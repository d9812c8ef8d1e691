#pragma once

#include "platform/services/CallbackQueue.h"
#include "platform/services/GameIdentity.h"
#include "platform/services/IdentityKey.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

namespace updraft {

// The desktop's stand-in for game services, from the settings:
//   local_identity  "auto" (the default): an id of 32 lower-case hex digits (128 random bits)
//                   made once and kept in the data folder; "" : signed out; anything else: that id
//                   (letters, digits, '.', '_', '-', at most 128 characters; else signed out).
//   local_identity_name  the display name ("Player" when empty).
//   local_sign_in   "accept" or "refuse": what a sign-in answers.
// The Ed25519 key pair of credentials is made with the id and kept beside it in
// "identity.json" (mode 0600, replaced atomically), whichever id the setting names.
class DesktopGameIdentity final : public GameIdentity {
public:
    DesktopGameIdentity(std::filesystem::path dataFolder, CallbackQueue& mainThread,
                        std::function<long long()> unixNow = {});

    void activate() override;
    bool isSignedIn() const override { return signedIn; }
    void signIn(std::function<void(bool success)> onResult) override;
    std::string playerId() const override;
    std::string displayName() const override;
    void fetchCredential(std::string_view platform,
                         std::function<void(std::optional<std::string> credential)> onCredential) override;

    // The made-once id and key, loaded or made on first use; none when the folder cannot keep them.
    const std::string* madeOnceId() const;
    const IdentityKey* key() const;

    static bool isValidId(std::string_view id);

private:
    // The id the settings choose: empty when signed out by them.
    std::string configuredId() const;
    bool loadOrMake() const;

    std::filesystem::path file;
    CallbackQueue& mainThread;
    std::function<long long()> unixNow;
    std::shared_ptr<int> lifetime = std::make_shared<int>(0);
    bool signedIn = false;
    // The file is read or made on first need, also from the const accessors.
    mutable bool loaded = false;
    mutable bool badIdLogged = false;
    mutable std::string storedId;
    mutable std::optional<IdentityKey> storedKey;
};

} // namespace updraft
