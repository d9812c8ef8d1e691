/*
 * Runs the sign-in at boot against a real loopback server and checks which scene opens, which
 * account the device ends up with and whose progress it keeps. A test first arranges the device's
 * preferences, the fake identity and any account of another device, then starts InitSocialLogin
 * and pumps frames. Where the identity already belongs to another account, the player is asked
 * which progress to use, and several tests follow that question through other pop-ups, scene loads
 * and new launches. Accounts are compared by the id in the server's profile, not by token.
 */
#include "AccountServer.h"
#include "LateRelay.h"

#include "boot/PersistentObjects.h"
#include "boot/PopUpManager.h"
#include "boot/PopupProps.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace updraft::test {
namespace {

// What the device's "Platform_id" holds when the sign-in starts: the identity's own id, a
// different one, or nothing.
enum class StoredId { Same, Other, None };
// Signed in before the boot starts, signed in when asked, or failing when asked.
enum class Identity { SignedIn, SignsIn, Refuses };

// One row of the sign-in's outcomes, by what the device holds when the sign-in starts.
struct Outcome {
    // Printed when a check fails; the test names use row numbers, since a test name cannot hold
    // such free text.
    const char* why;
    // Whether the device already has an account. Without one `storedId` is not written to the
    // preferences, so those rows use None.
    bool token;
    Identity identity;
    StoredId storedId;
    bool knownToServer;    // the identity is tied to another device's account with progress
    const char* scene;     // where the boot ends
    bool identityTiedHere; // afterwards the server ties the identity to the device's token
};

class SocialAuthOutcomes : public ::testing::TestWithParam<Outcome> {
protected:
    AccountServer world;
};

TEST_P(SocialAuthOutcomes, endInTheirSceneWithTheirAccount) {
    const Outcome& row = GetParam();
    FakeGameIdentity& identity = world.identity;
    identity.id = "g-row";
    identity.name = "Row Player";
    identity.signedIn = row.identity == Identity::SignedIn;
    identity.signInReply = row.identity == Identity::Refuses ? FakeReply::Fail : FakeReply::Answer;
    // Made before the boot starts, so the server knows the identity when the sign-in asks about
    // it.
    if (row.knownToServer) world.knownAccount("g-row", "Known Kite", 321);
    std::string deviceToken;
    if (row.token) {
        deviceToken = world.backend.login();
        world.prefs().setString("playerToken", deviceToken);
        world.prefs().setString("name", "Device Name");
        world.prefs().setString(SocialAuth::accountIdKey, world.profileOf(deviceToken)["id"].get<std::string>());
        if (row.storedId == StoredId::Same) world.prefs().setString("Platform_id", "g-row");
        if (row.storedId == StoredId::Other) world.prefs().setString("Platform_id", "g-earlier");
        world.prefs().save();
    }

    SocialAuth::create().InitSocialLogin();
    // The scene is checked again after settling, because the association goes on in the background
    // and must not move a returning player elsewhere.
    ASSERT_TRUE(world.pump([&] { return world.sceneName() == row.scene; })) << row.why;
    world.settle();
    EXPECT_EQ(world.sceneName(), row.scene) << row.why;

    if (row.storedId == StoredId::Same) {
        // The fake records its calls as text, so matching the start finds the call whatever
        // follows its name.
        EXPECT_TRUE(std::none_of(identity.calls.begin(), identity.calls.end(), [](const std::string& c) {
            return c.starts_with("fetchCredential");
        })) << "an identity already tied to the account asks the backend nothing";
    }
    if (row.identityTiedHere) {
        nlohmann::json tied = world.accountOf("g-row");
        ASSERT_EQ(tied["result"], "success") << row.why;
        EXPECT_EQ(world.prefs().getString("Platform_id"), "g-row");
        // Read again from the preferences, because on a new install the token comes from the
        // recovered account and `deviceToken` is empty.
        std::string token = world.prefs().getString("playerToken");
        EXPECT_EQ(world.profileOf(token)["id"], tied["data"]["user"]["id"]) << row.why;
    }
}

// Every row of the sign-in's outcomes in normal mode.
INSTANTIATE_TEST_SUITE_P(
    EveryRow, SocialAuthOutcomes,
    ::testing::Values(Outcome{"returning player, identity already tied: the game at once, nothing else", true,
                              Identity::SignedIn, StoredId::Same, false, "Game3", false},
                      Outcome{
                          "returning player with another identity: the game, the new identity tied in the background",
                          true, Identity::SignedIn, StoredId::Other, false, "Game3", true},
                      Outcome{"returning player whose account has no identity yet: tied after signing in", true,
                              Identity::SignsIn, StoredId::None, false, "Game3", true},
                      Outcome{"returning player whose sign-in is refused: the game all the same", true,
                              Identity::Refuses, StoredId::None, false, "Game3", false},
                      Outcome{"new install, identity known: the account comes back and the game opens", false,
                              Identity::SignsIn, StoredId::None, true, "Game3", true},
                      Outcome{"new install, identity unknown: the first entry", false, Identity::SignedIn,
                              StoredId::None, false, "FirstEntry", false},
                      Outcome{"new install, sign-in refused: the first entry", false, Identity::Refuses, StoredId::None,
                              false, "FirstEntry", false}),
    [](const auto& info) { return "row" + std::to_string(info.index + 1); });

class SocialAuthAgainstServer : public ::testing::Test {
protected:
    AccountServer world;

    PopupProps* popUp() {
        PopUpManager* manager = PopUpManager::Instance;
        if (!manager || !manager->isShowing()) return nullptr;
        return manager->currentPopup->getComponent<PopupProps>();
    }
    int localGems() { return DataManager::Deserialize().currency; }
    void storeLocalGems(int gems) {
        // Starts from the default record, so only the gems differ from a new player's data.
        PlayerData data = PlayerData::defaultRecord();
        data.currency = gems;
        DataManager::Serialize(data);
    }
    // A device with its own account and 40 local gems, whose player signs in with an identity
    // that another device's account (with a backup of 900 gems) already holds.
    std::string conflictingDevice() {
        // The other account takes the identity first, so this device's own attempt to tie it runs
        // into a conflict. No "Platform_id" is stored here, since with a matching one the sign-in
        // would ask the backend nothing.
        world.knownAccount("g-other", "Elder Owl", 900);
        std::string token = world.backend.login();
        world.prefs().setString("playerToken", token);
        world.prefs().setString(SocialAuth::accountIdKey, world.profileOf(token)["id"].get<std::string>());
        world.prefs().save();
        storeLocalGems(40);
        world.identity.signedIn = true;
        world.identity.id = "g-other";
        return token;
    }
};

TEST_F(SocialAuthAgainstServer, aNewInstallWithAKnownIdentityGetsItsNameTokenAndGemsBack) {
    std::string elder = world.knownAccount("g-known", "Known Kite", 321);
    world.identity.signedIn = true;
    world.identity.id = "g-known";
    SocialAuth::create().InitSocialLogin();
    ASSERT_TRUE(world.pump([&] { return world.sceneName() == "Game3"; }));
    world.settle();
    EXPECT_EQ(world.prefs().getString("name"), "Known Kite");
    EXPECT_EQ(world.prefs().getString("Platform_id"), "g-known");
    // The recovered token need not equal the other device's token, so both are resolved to their
    // account's id.
    EXPECT_EQ(world.profileOf(world.prefs().getString("playerToken"))["id"], world.profileOf(elder)["id"]);
    EXPECT_EQ(localGems(), 321) << "the backup is on the device before the game scene";
}

TEST_F(SocialAuthAgainstServer, aRefusedAssociationAsksAndUseLocalKeepsTheDevicesProgress) {
    std::string token = conflictingDevice();
    SocialAuth::create().InitSocialLogin();
    ASSERT_TRUE(world.pump([&] { return popUp() != nullptr; })) << "the question comes over the game scene";
    EXPECT_EQ(popUp()->status->text(), "You have another progress on the server.\nDo you want to use the progress "
                                       "saved on the server or your local progress?");
    EXPECT_EQ(popUp()->yesText->text(), "Use Server");
    EXPECT_EQ(popUp()->noText->text(), "Use Local");

    // Use Local is the no button. It has to change the server's side, moving the identity here,
    // while the local file stays as it is.
    popUp()->no->onClick.invoke();
    world.settle();
    EXPECT_EQ(world.accountOf("g-other")["data"]["user"]["id"], world.profileOf(token)["id"])
        << "from_local moves the identity to this device's account";
    EXPECT_EQ(localGems(), 40);
    EXPECT_EQ(world.prefs().getString("Platform_id"), "g-other");
}

TEST_F(SocialAuthAgainstServer, useServerPutsTheServersProgressOnTheDeviceBeforeAnyBackup) {
    conflictingDevice();
    SocialAuth::create().InitSocialLogin();
    ASSERT_TRUE(world.pump([&] { return popUp() != nullptr; }));
    popUp()->yes->onClick.invoke();
    // Waits on the stored player data itself, since the click only starts the switch.
    ASSERT_TRUE(world.pump([&] { return localGems() == 900; })) << "the device now plays the other account";
    world.settle();
    EXPECT_EQ(world.prefs().getString("name"), "Elder Owl");

    // A change of the player data afterwards backs up the server's progress, not the old file's.
    VeloraGame::instance().saveProgressToServer();
    world.settle();
    // The progress comes back as JSON text inside the JSON body, so it is parsed a second time
    // before the gems can be read. The token is taken from the preferences after the switch, so it
    // is the one the device now uses.
    nlohmann::json saved = world.backend.get("/api/v1/user/progress", {}, world.prefs().getString("playerToken")).body;
    EXPECT_EQ(nlohmann::json::parse(saved["progress"].get<std::string>())["currency"], 900);
}

// The next launch of the game on the same device: the persistent objects made anew, the same
// preferences and player data file.
void relaunch(AccountServer& world) {
    // These objects outlive a scene load, so they are destroyed by hand; they must be gone before
    // ensure() so that it makes new ones. The preferences and the player data file are left alone,
    // as on a real restart.
    destroy(SocialAuth::Instance->gameObject());
    destroy(PopUpManager::Instance->gameObject());
    destroy(VeloraGame::Instance->gameObject());
    world.harness.loadScene("TestScene");
    PersistentObjects::ensure();
    world.harness.step();
}

TEST_F(SocialAuthAgainstServer, anUnansweredQuestionKeepsTheLocalProgressAndIsAskedAgainAtTheNextLaunch) {
    std::string token = conflictingDevice();
    // Kept to show that the device stays on its own account through all the launches.
    const nlohmann::json account = world.profileOf(token)["id"];
    SocialAuth::create().InitSocialLogin();
    ASSERT_TRUE(world.pump([&] { return popUp() != nullptr; })) << "the question";
    world.settle();

    // Left unanswered; the player starts the game again at once, and then again.
    for (int launch = 2; launch <= 3; ++launch) {
        // Launch 1 is the sign-in above, so the loop covers the second and third. Two repeats
        // matter, because a later try could be mistaken for the player's answer.
        SCOPED_TRACE("launch " + std::to_string(launch));
        relaunch(world);
        // No pop-up may be left from the launch before, or the wait below would end on the old
        // question.
        ASSERT_EQ(popUp(), nullptr);
        // relaunch() has already made the object, so its instance is used instead of create().
        SocialAuth::Instance->InitSocialLogin();
        ASSERT_TRUE(world.pump([&] { return popUp() != nullptr; })) << "the question comes back";
        world.settle();
        EXPECT_EQ(popUp()->yesText->text(), "Use Server");
        EXPECT_EQ(localGems(), 40) << "the game's own try never takes the server's progress";
        EXPECT_EQ(world.profileOf(world.prefs().getString("playerToken"))["id"], account);
        // The id is stored only once the question is settled; until then its absence makes the
        // next launch try the association again.
        EXPECT_FALSE(world.prefs().hasKey("Platform_id"));
    }
    popUp()->yes->onClick.invoke();
    ASSERT_TRUE(world.pump([&] { return localGems() == 900; })) << "the player's own answer does";
}

// A server from before the game said who asks (the relay drops "origin") takes a repeat
// within its prompt time as the player's answer: the game still does not follow its own try.
TEST_F(SocialAuthAgainstServer, aServerThatTakesARepeatForTheAnswerCannotMoveTheDeviceOnTheGamesOwnTry) {
    std::string token = conflictingDevice();
    const nlohmann::json account = world.profileOf(token)["id"];
    LateRelay olderServer(world.backend.port(), [](const httplib::Request&, std::string& body, httplib::Response&) {
        // Two forms cover the field's place in the body. "a=1&origin=automatic&b=2" becomes
        // "a=1&b=2" by the first, and "origin=automatic&a=1" becomes "a=1" by the second, so no
        // stray separator is left.
        for (const char* field : {"&origin=automatic", "origin=automatic&"})
            if (auto at = body.find(field); at != std::string::npos) body.erase(at, std::strlen(field));
        // False makes the relay pass the shortened body on to the real server.
        return false;
    });
    // Released before any request comes, so the relay here only rewrites and does not delay.
    olderServer.release();
    Settings::instance().set("backend_url", olderServer.url() + "/");
    for (int launch = 1; launch <= 2; ++launch) {
        SCOPED_TRACE("launch " + std::to_string(launch));
        // The first launch uses the objects that AccountServer made, so only the second needs new
        // ones.
        if (launch > 1) relaunch(world);
        SocialAuth::Instance->InitSocialLogin();
        ASSERT_TRUE(world.pump([&] { return popUp() != nullptr; })) << "the question";
        world.settle();
        EXPECT_EQ(localGems(), 40);
        // The server may have answered the repeat with the other account, but the device must keep
        // its own token's account and its 40 gems.
        EXPECT_EQ(world.profileOf(world.prefs().getString("playerToken"))["id"], account);
    }
}

TEST_F(SocialAuthAgainstServer, theQuestionWaitsForAnotherPopUpAndOutlivesASceneLoad) {
    conflictingDevice();
    world.harness.loadScene("Game3");
    PopUpManager::Instance->showPrompt("Something else", "OK", [] { PopUpManager::Instance->hide(); });
    SocialAuth::create().InitSocialLogin();
    // The refusal arrives while the prompt is still up, so the question has to wait its turn.
    world.settle();
    ASSERT_NE(popUp(), nullptr);
    EXPECT_EQ(popUp()->status->text(), "Something else") << "one pop-up at a time";

    popUp()->yes->onClick.invoke();
    // The question appears on a later frame than the one that closes the prompt, so a step is
    // needed.
    world.harness.step();
    ASSERT_NE(popUp(), nullptr) << "the question follows the prompt instead of being dropped";
    EXPECT_EQ(popUp()->yesText->text(), "Use Server");

    world.harness.loadScene("Game3"); // a restart reloads the scene, and its pop-up goes with it
    world.harness.step(2);
    ASSERT_NE(popUp(), nullptr) << "asked again over the new scene";
    EXPECT_EQ(popUp()->noText->text(), "Use Local");
    popUp()->no->onClick.invoke();
    world.settle();
    EXPECT_EQ(localGems(), 40);
    EXPECT_EQ(world.prefs().getString("Platform_id"), "g-other");
    // Extra frames give a question that was still pending the chance to show itself again.
    world.harness.step(3);
    EXPECT_EQ(popUp(), nullptr) << "an answered question is not asked again";
}

TEST_F(SocialAuthAgainstServer, aLongDisplayNameIsFittedToTheServersRuleBeforeItIsSent) {
    std::string token = world.backend.login();
    world.prefs().setString("playerToken", token);
    world.prefs().save();
    world.identity.signedIn = true;
    world.identity.id = "g-long";
    // 34 characters with a tab at the end. The first 24 are "Wilhelmina" (10), a blank,
    // "Montgomery" (21 so far), a hyphen and "Fa", which is the name expected on the server.
    world.identity.name = "Wilhelmina Montgomery-Fairweather\t";
    SocialAuth::create().InitSocialLogin();
    world.settle();
    // The id is stored only after the server has accepted the association, so reaching it shows
    // that the name sent was within the rule.
    ASSERT_TRUE(world.pump([&] { return world.prefs().getString("Platform_id") == "g-long"; }))
        << "the association is not refused for the name";
    EXPECT_EQ(world.profileOf(world.prefs().getString("playerToken"))["name"], "Wilhelmina Montgomery-Fa");
}

} // namespace
} // namespace updraft::test
