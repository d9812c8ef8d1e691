#pragma once

#include "backend/ClientHarness.h"
#include "boot/PersistentObjects.h"
#include "boot/SocialAuth.h"
#include "boot/VeloraGame.h"
#include "platform/core/Settings.h"
#include "platform/io/Preferences.h"
#include "platform/services/FakeGameIdentity.h"
#include "platform/services/Services.h"
#include "player/DataManager.h"
#include "player/PlayerData.h"
#include "scenes/Scenes.h"
#include "server/ServerFixture.h"
#include "support/EngineHarness.h"

#include <ctime>
#include <string>

namespace updraft::test {

// The game's boot objects against a real updraft-server on loopback, with the fake game
// services: accounts are made on the server the way another device would make them.
class AccountServer {
public:
    // Declared first so that it outlives the client, whose kept-alive connections end first.
    server::test::ServerFixture backend;
    EngineHarness harness;
    FakeGameIdentity& identity = Services::current().as<FakeGameIdentity>();

    AccountServer() {
        backend.clock = std::time(nullptr); // the client signs with the real clock
        Settings::instance().set("backend_url", backend.url() + "/");
        Settings::instance().set("enc_str", server::test::testSigningKey);
        registerGameContent();
        PersistentObjects::ensure();
    }

    Preferences& prefs() { return Preferences::device(); }

    // An account of another device tied to `platformId`, with a backup of `gems`; its token.
    std::string knownAccount(const std::string& platformId, const std::string& name, int gems) {
        std::string token = backend.login();
        backend.post("/api/v1/user/associateAccount",
                     {{"platform", "google"},
                      {"platform_id", platformId},
                      {"name", name},
                      {"replace", "from_backend"},
                      {"time", now()},
                      {"identity_proof", proof(platformId)}},
                     token);
        PlayerData data = PlayerData::defaultRecord();
        data.currency = gems;
        backend.postSigned("/api/v1/user/progress", {{"progress", data.toJson()}}, token);
        return token;
    }

    // The account a token belongs to, as the server's profile tells it.
    nlohmann::json profileOf(const std::string& token) {
        return backend.post("/api/v1/user/profile", {{"time", now()}}, token).body["data"];
    }
    // The account tied to an identity (a "not_found" answer when none is).
    nlohmann::json accountOf(const std::string& platformId) {
        return backend
            .post("/api/v1/retrieveAccount", {{"platform", "google"},
                                              {"platform_id", platformId},
                                              {"time", now()},
                                              {"identity_proof", proof(platformId)}})
            .body;
    }
    // The identity's proof as the game's fake identity gives it (the server pins its key).
    static std::string proof(const std::string& platformId) {
        return FakeGameIdentity::proofFor("google", platformId).value_or("");
    }
    std::string now() const { return std::to_string(backend.clock.load()); }

    template <class Condition>
    bool pump(Condition done) {
        return pumpUntil(harness, done);
    }
    void settle() { pumpUntilIdle(harness); }
    std::string sceneName() { return SceneManager::activeScene().name(); }
};

} // namespace updraft::test
