/*
 * Drives the first-entry scene through its own buttons and fields against a real loopback server,
 * then checks both sides: the device's preferences and player data, and the account on the server.
 * The fixture's AccountServer sets up the boot objects, after which a test loads the scene, pumps
 * frames until a condition holds and invokes click handlers. Answers come asynchronously, so a
 * check on a request's result follows a pump or a settle. State that decides the login, such as a
 * stored token or the backend address, has to be in place before the scene loads.
 */
#include "AccountServer.h"

#include "boot/FirstEntryManager.h"
#include "boot/FirstEntryUiManager.h"
#include "boot/NotificationCenter.h"
#include "boot/PopUpManager.h"
#include "boot/PopupProps.h"
#include "platform/core/Input.h"
#include "platform/core/Settings.h"
#include "platform/services/FakeEventAnalytics.h"
#include "platform/services/FakeLinkOpener.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

namespace updraft::test {
namespace {

// Compared as a whole, so the space after the line break counts.
constexpr const char* connectionPrompt =
    "An internet connection is required.\n Please check your connection and retry.";

// The first-entry scene as a player meets it, against a real server.
class FirstEntryAgainstServer : public ::testing::Test {
protected:
    AccountServer world;
    int readyPosts = 0;

    // The handler captures this fixture, so TearDown has to remove it: a Ready posted later would
    // otherwise count into a destroyed object.
    NotificationHandler countReady =
        NotificationHandler::keyed(this, "count", [this](const void*, const std::any&) { ++readyPosts; });

    void SetUp() override { NotificationCenter::instance().AddObserver(countReady, VeloraGame::Ready); }
    void TearDown() override { NotificationCenter::instance().RemoveObserver(countReady, VeloraGame::Ready); }

    // Looked up anew on each call and dereferenced at once, so the first-entry scene must be the
    // loaded one. After the change to the tutorial the tests read only preferences and the server.
    FirstEntryManager& manager() { return *world.harness.engine().findObjectOfType<FirstEntryManager>(); }
    FirstEntryUiManager& panels() { return *world.harness.engine().findObjectOfType<FirstEntryUiManager>(); }
    // Null while nothing is showing. A click can replace or close the pop-up, so tests call this
    // again instead of keeping the pointer.
    PopupProps* popUp() {
        PopUpManager* popUps = PopUpManager::Instance;
        if (!popUps || !popUps->isShowing()) return nullptr;
        return popUps->currentPopup->getComponent<PopupProps>();
    }
    // The "(none)" text lets a pump condition poll for a prompt before there is any pop-up.
    std::string popUpText() { return popUp() ? popUp()->status->text() : std::string("(none)"); }
    // Enters the scene and waits for the anonymous login's answer.
    void enter() {
        world.harness.loadScene("FirstEntry");
        world.harness.step();
        EXPECT_EQ(popUpText(), "LOADING");
        // Ends on a finished login or on a pop-up with a visible yes button, so a failed login
        // stops the wait too. A caller that depends on the login therefore checks `ready` itself.
        ASSERT_TRUE(
            world.pump([&] { return manager().ready || (popUp() && popUp()->yes->gameObject().activeSelf()); }));
    }
    void save() { manager().saveButton->onClick.invoke(); }
    int localGems() { return DataManager::Deserialize().currency; }
};

TEST_F(FirstEntryAgainstServer, aNewPlayerLogsInNamesThemselvesAndGoesToTheTutorial) {
    enter();
    ASSERT_TRUE(manager().ready);
    EXPECT_EQ(popUp(), nullptr);
    std::string token = world.prefs().getString("playerToken");
    ASSERT_FALSE(token.empty());
    EXPECT_EQ(manager().inputName->text(), world.profileOf(token)["name"]) << "the server's name is offered";
    EXPECT_EQ(world.prefs().getString("name"), manager().inputName->text());
    EXPECT_EQ(readyPosts, 1) << "Game.Ready posted once, without a scene change";
    EXPECT_EQ(world.sceneName(), "FirstEntry");

    // An empty field is ignored silently: neither the loading pop-up nor a refusal appears. A name
    // of blanks is handled differently, with a refusal the player has to close.
    manager().inputName->setText("");
    save();
    world.settle();
    EXPECT_EQ(popUp(), nullptr) << "an empty name is not sent";

    manager().inputName->setText("Ann Lee");
    save();
    // No frame is stepped after the click, so the loading pop-up has to come up within the click
    // handler itself.
    EXPECT_EQ(popUpText(), "LOADING");
    ASSERT_TRUE(world.pump([&] { return world.sceneName() == "Tutorial"; }));
    EXPECT_EQ(world.profileOf(token)["name"], "Ann Lee");
    EXPECT_EQ(world.prefs().getString("name"), "Ann Lee");
    auto& analytics = Services::current().as<FakeEventAnalytics>();
    EXPECT_EQ(analytics.eventsNamed("ftue_entered_name").size(), 1u);
}

TEST_F(FirstEntryAgainstServer, aNameTheServerWouldRefuseNamesTheReasonAndSendsNothing) {
    enter();
    std::string token = world.prefs().getString("playerToken");
    std::string offered = manager().inputName->text();
    manager().inputName->setText("   ");
    save();
    EXPECT_EQ(popUpText(), "the name is empty");
    EXPECT_EQ(popUp()->yesText->text(), "OK");
    popUp()->yes->onClick.invoke();
    EXPECT_EQ(popUp(), nullptr);
    // Settling first gives a wrongly sent request time to reach the server, so that the unchanged
    // name really shows that nothing was sent.
    world.settle();
    EXPECT_EQ(world.profileOf(token)["name"], offered);
    EXPECT_EQ(manager().inputName->characterLimit, 24) << "the field takes no more than the server does";
}

TEST_F(FirstEntryAgainstServer, anOfflineNameKeepsTheServersNameAndBackClosesTheRetryPrompt) {
    enter();
    std::string token = world.prefs().getString("playerToken");
    std::string offered = manager().inputName->text();
    // Only the address changes, after a good login, so the name request is what fails and the
    // token stays usable for the second try.
    Settings::instance().set("backend_url", "http://127.0.0.1:9/");
    manager().inputName->setText("Ann Lee");
    save();
    ASSERT_TRUE(world.pump([&] { return popUpText() == connectionPrompt; }));
    EXPECT_EQ(world.prefs().getString("name"), offered) << "the device keeps the name the server has";

    InputEvent back;
    back.type = InputEvent::Type::KeyDown;
    back.key = Key::Escape;
    // The key press is queued for the frame after the current one. At frame 10 it is due at 11, so
    // the harness has to step before the prompt can react.
    world.harness.input().eventAtFrame(world.harness.frame() + 1, back);
    world.harness.step(2);
    EXPECT_EQ(popUp(), nullptr) << "back closes the prompt";
    EXPECT_EQ(world.sceneName(), "FirstEntry");

    Settings::instance().set("backend_url", world.backend.url() + "/");
    save(); // the same name is sent again
    ASSERT_TRUE(world.pump([&] { return world.sceneName() == "Tutorial"; }));
    EXPECT_EQ(world.profileOf(token)["name"], "Ann Lee");
    EXPECT_EQ(world.prefs().getString("name"), "Ann Lee");
}

TEST_F(FirstEntryAgainstServer, aStoredTokenMeansNoRequestNoPopUpAndNoSaveAction) {
    // Stored before the scene loads, because the scene decides by this token whether to log in at
    // all.
    world.prefs().setString("playerToken", world.backend.login());
    world.prefs().save();
    world.harness.loadScene("FirstEntry");
    world.harness.step(3);
    EXPECT_EQ(popUp(), nullptr);
    EXPECT_EQ(ServerComponent::Instance().loadingItems.size(), 0u);
    // The save action is attached by the login's answer, so without a login the button has no
    // listener.
    EXPECT_EQ(manager().saveButton->onClick.listenerCount(), 0u);
    EXPECT_FALSE(manager().ready);
}

TEST_F(FirstEntryAgainstServer, aFailedLoginPromptsAndRetriesUntilTheServerAnswers) {
    Settings::instance().set("backend_url", "http://127.0.0.1:1/");
    world.harness.loadScene("FirstEntry");
    ASSERT_TRUE(world.pump([&] { return popUpText() == connectionPrompt; }));
    EXPECT_EQ(popUp()->yesText->text(), "RETRY");

    // The address is corrected while the prompt is up, so the retry succeeds only if it reads the
    // setting again.
    Settings::instance().set("backend_url", world.backend.url() + "/");
    popUp()->yes->onClick.invoke();
    EXPECT_EQ(popUpText(), "LOADING");
    ASSERT_TRUE(world.pump([&] { return manager().ready; }));
    EXPECT_FALSE(world.prefs().getString("playerToken").empty());
}

TEST_F(FirstEntryAgainstServer, anExpiredTokenLogsInAgainAndTheSaveButtonKeepsOneAction) {
    world.identity.signedIn = true;
    world.identity.id = "g-fresh";
    world.identity.name = "Sky Fox";
    enter();
    EXPECT_EQ(manager().inputName->text(), "Sky Fox") << "the identity's name is offered";
    std::string firstToken = world.prefs().getString("playerToken");
    world.prefs().setString("playerToken", std::string(64, '0'));
    world.prefs().save();

    save();
    // `ready` may still be true from the first login, so the wait also asks for a token other than
    // the one planted above.
    ASSERT_TRUE(
        world.pump([&] { return manager().ready && world.prefs().getString("playerToken") != std::string(64, '0'); }));
    world.settle();
    EXPECT_NE(world.prefs().getString("playerToken"), firstToken);
    // The second login must not attach a second listener, or one click would send the name twice.
    EXPECT_EQ(manager().saveButton->onClick.listenerCount(), 1u) << "one click, one request";

    // The first click ended in a new login and not in the tutorial, so the name has to be saved
    // again.
    save();
    ASSERT_TRUE(world.pump([&] { return world.sceneName() == "Tutorial"; }));
    EXPECT_EQ(world.prefs().getString("Platform_id"), "g-fresh");
    EXPECT_EQ(world.accountOf("g-fresh")["data"]["user"]["name"], "Sky Fox");
}

// The identity already holds another device's account with progress: both answers of the
// question end in the tutorial, each with its own progress.
class FirstEntryQuestion : public FirstEntryAgainstServer, public ::testing::WithParamInterface<bool> {};

TEST_P(FirstEntryQuestion, eachAnswerKeepsItsProgress) {
    bool useServer = GetParam();
    world.knownAccount("g-elder", "Elder Owl", 900);
    world.identity.signedIn = true;
    world.identity.id = "g-elder";
    PlayerData local = PlayerData::defaultRecord();
    local.currency = 40;
    DataManager::Serialize(local);
    enter();
    // Accounts are compared by id, since tokens alone do not tell whether two of them belong to
    // the same account.
    std::string deviceAccount = world.profileOf(world.prefs().getString("playerToken"))["id"];

    manager().inputName->setText("Young Wren");
    save();
    // The loading pop-up comes first, so the wait is for a visible no button, which marks the
    // two-answer question.
    ASSERT_TRUE(world.pump([&] { return popUp() && popUp()->no->gameObject().activeSelf(); }));
    EXPECT_EQ(popUpText(), "You have another progress on the server.\nDo you want to use the progress saved on the "
                           "server or your local progress?");
    EXPECT_EQ(popUp()->yesText->text(), "SERVER");
    EXPECT_EQ(popUp()->noText->text(), "LOCAL");

    (useServer ? popUp()->yes : popUp()->no)->onClick.invoke();
    ASSERT_TRUE(world.pump([&] { return world.sceneName() == "Tutorial"; }));
    world.settle();
    nlohmann::json tied = world.accountOf("g-elder")["data"]["user"];
    if (useServer) {
        // With the server's answer the identity stays with the other account, and the device takes
        // that account's name instead of "Young Wren".
        EXPECT_NE(tied["id"], deviceAccount);
        EXPECT_EQ(localGems(), 900) << "the server's progress replaces the local file";
        EXPECT_EQ(world.prefs().getString("name"), tied["name"]);
    } else {
        // With the local answer the identity moves to this device's account, and the 40 gems and
        // the typed name stay.
        EXPECT_EQ(tied["id"], deviceAccount);
        EXPECT_EQ(localGems(), 40);
        EXPECT_EQ(world.prefs().getString("name"), "Young Wren");
    }
    EXPECT_EQ(world.prefs().getString("Platform_id"), "g-elder");
}

INSTANTIATE_TEST_SUITE_P(ServerOrLocal, FirstEntryQuestion, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "server" : "local"; });

TEST_F(FirstEntryAgainstServer, theContinueButtonWorksOnlyWhileThePrivacyToggleIsOn) {
    world.harness.loadScene("FirstEntry");
    FirstEntryUiManager& ui = panels();
    EXPECT_TRUE(ui.privacyPanel->activeSelf());
    EXPECT_FALSE(ui.registerPanel->activeSelf());
    EXPECT_FALSE(ui.continueButton->interactable());
    ui.togglechangeValue(true);
    EXPECT_TRUE(ui.continueButton->interactable());
    // Switching the toggle off has to disable the button again, not merely leave it as it was.
    ui.togglechangeValue(false);
    EXPECT_FALSE(ui.continueButton->interactable());
    ui.togglechangeValue(true);
    ui.onContinueClick();
    EXPECT_FALSE(ui.privacyPanel->activeSelf());
    EXPECT_TRUE(ui.registerPanel->activeSelf());

    ui.openPolicy();
    ui.openTerms();
    auto& links = Services::current().as<FakeLinkOpener>();
    ASSERT_EQ(links.opened.size(), 2u);
    const std::string backend = Settings::instance().get("backend_url");
    EXPECT_EQ(links.opened[0], backend.substr(0, backend.find_last_not_of('/') + 1) + "/privacy")
        << "the backend's own page unless the settings name another";
    EXPECT_EQ(links.opened[1], backend.substr(0, backend.find_last_not_of('/') + 1) + "/terms");
}

} // namespace
} // namespace updraft::test
