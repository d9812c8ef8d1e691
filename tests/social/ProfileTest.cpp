/*
 * Drives the profile panel and its rename box against a real test server and checks what a rename
 * does to the label, the stored name, the server's name and the mark of the used rename. open()
 * builds the panel alone on a bare canvas; openFromMenu() goes through the game scene and its
 * profile tab. A rename starts with saveName() or the save button, after which waitForAnswer()
 * runs frames until the "Loading" pop-up has gone or says something else. Tests that use up the
 * one rename set changedName on the shared VeloraGame back to 0 before they end.
 */
#include "BoardServer.h"

#include "boot/PopUpManager.h"
#include "boot/PopupProps.h"
#include "boot/VeloraGame.h"
#include "menu/UiManager.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/core/Settings.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "social/ChangeNameManager.h"
#include "social/ProfileManager.h"
#include "social/ProfilePanel.h"
#include "support/DailyWheel.h"

#include <gtest/gtest.h>

#include <string>

using namespace updraft;

namespace {

struct Profile : ::testing::Test, test::BoardServer {
    ProfileManager* profile = nullptr;
    // Lets a test point backend_url at the running server again after a spell offline. The base
    // class is built first, so backend is ready to be asked here.
    std::string liveUrl = backend.url() + "/";

    // Preferences that the panel should show must be set before this call.
    ProfileManager& open() {
        auto& canvas = GameObject::create("Canvas");
        canvas.addComponent<RectTransform>();
        canvas.addComponent<Canvas>();
        profile = &buildProfilePanel(canvas.transform());
        harness.step(1);
        return *profile;
    }
    // The rename box: the panel over the profile that holds the name field's card.
    GameObject& renameBox() const { return profile->inputName->transform().parent()->parent()->gameObject(); }
    bool popUpShows() const { return PopUpManager::Instance->isShowing(); }
    // Empty when no pop-up is up, so a comparison with an expected text fails instead of reading
    // through a null pointer.
    std::string popUpText() const {
        GameObject* shown = PopUpManager::Instance->currentPopup.get();
        return shown ? shown->getComponent<PopupProps>()->status->text() : std::string();
    }
    // Needs a pop-up on screen; the callers check its text first.
    void pressPopUpButton() const {
        PopUpManager::Instance->currentPopup.get()->getComponent<PopupProps>()->yes->onClick.invoke();
    }
    // The profile as a player reaches it: the real game scene, its profile tab, its rename button.
    ProfileManager& openFromMenu() {
        harness.loadScene("Game3");
        harness.step(2);
        test::closeDailyWheel();
        UiManager::Instance->onProfileButtonClick();
        harness.step(2);
        profile = harness.engine().findObjectOfType<ProfileManager>();
        EXPECT_NE(profile, nullptr);
        return *profile;
    }
    // Types `name` into the rename box the rename button opens and presses its save button.
    void renameTo(const std::string& name) {
        ASSERT_NE(profile->changeNameButton, nullptr) << "the rename button is there";
        profile->changeNameButton->onClick.invoke();
        ASSERT_TRUE(renameBox().activeSelf());
        profile->inputName->setText(name);
        GameObject* save = harness.engine().find("SaveButton");
        ASSERT_NE(save, nullptr);
        save->getComponent<Button>()->onClick.invoke();
    }
    // The key is booked for the next frame: at frame 10 it arrives in 11, and the two steps run
    // that frame and one more for what the key sets off.
    void pressKey(Key key) {
        InputEvent event;
        event.type = InputEvent::Type::KeyDown;
        event.key = key;
        harness.input().eventAtFrame(harness.frame() + 1, event);
        harness.step(2);
    }
    // Asks the server itself, so a test sees what was stored there and not what the device
    // believes.
    std::string serverName() { return profileOf(playerToken)["name"]; }
    // Covers both outcomes: a success closes the pop-up, a failure replaces its "Loading" text.
    void waitForAnswer() {
        harness.step(1);
        ASSERT_TRUE(pump([this] { return !popUpShows() || popUpText() != "Loading"; }));
        settle();
    }
};

TEST_F(Profile, showsTheStoredStatisticsAndKeepsTheLaidOutTextForAbsentOnes) {
    struct Case {
        float score;
        const char* shown;
    };
    // 12345678 has eight digits, one more than is kept, so it is rounded to 1.234568 times ten to
    // the seventh; 1234.5 has five and stays in full.
    const Case cases[] = {{1234, "1234"}, {1234.5f, "1234.5"}, {12345678, "1.234568e+07"}};
    EXPECT_EQ(highscoreText(cases[0].score), cases[0].shown) << "a whole number has no point";
    EXPECT_EQ(highscoreText(cases[1].score), cases[1].shown);
    EXPECT_EQ(highscoreText(cases[2].score), cases[2].shown) << "7 significant digits at most";

    prefs().setString("name", "Ada");
    prefs().setInt("numberOfGamesPlayed", 7);
    prefs().setInt("rowCount", 42);
    open();
    EXPECT_EQ(profile->playerName->text(), "Ada");
    EXPECT_EQ(profile->numberOfGamesPlayed->text(), "7");
    EXPECT_EQ(profile->rows->text(), "42");
    EXPECT_EQ(profile->Highscore->text(), "0") << "no best score yet: the label as laid out";
    EXPECT_EQ(profile->inputName->text(), "Ada");
}

TEST_F(Profile, anAccountThatHasRenamedNeverSeesTheRenameButton) {
    // Set before the panel is built, since the panel decides from it whether the button stays.
    VeloraGame::instance().user.changedName = 1;
    open();
    harness.step(1);
    EXPECT_EQ(profile->changeNameButton, nullptr);
    VeloraGame::instance().user.changedName = 0;
}

TEST_F(Profile, emptyAndUnchangedNamesSendNothingAndShowNothing) {
    // The device holds "Ada" while the account is named "Me", so sending the unchanged name would
    // show in the server check at the end.
    prefs().setString("name", "Ada");
    open();
    for (const char* name : {"", "Ada"}) {
        SCOPED_TRACE(name);
        profile->inputName->setText(name);
        profile->saveName();
        harness.step(2);
        EXPECT_FALSE(popUpShows());
        EXPECT_EQ(prefs().getString("name"), "Ada");
    }
    EXPECT_EQ(serverName(), "Me") << "nothing reached the server";
}

TEST_F(Profile, aSuccessfulRenameShowsTheNameClosesTheBoxAndUsesTheOneRename) {
    prefs().setString("name", "Me");
    open();
    profile->changeNameButton->onClick.invoke();
    GameObject& box = renameBox();
    ASSERT_TRUE(box.activeSelf());
    profile->inputName->setText("Skywalker");
    profile->saveName();
    // Read between the save and the answer: a name stored this early would be wrong if the server
    // then refused it.
    EXPECT_EQ(prefs().getString("name"), "Me") << "stored only once the server has taken it";
    EXPECT_EQ(popUpText(), "Loading");
    waitForAnswer();
    EXPECT_FALSE(popUpShows());
    EXPECT_EQ(profile->playerName->text(), "Skywalker");
    EXPECT_EQ(prefs().getString("name"), "Skywalker");
    EXPECT_FALSE(box.activeSelf()) << "back to the profile";
    EXPECT_EQ(VeloraGame::instance().user.changedName, 1);
    EXPECT_EQ(prefs().getInt(VeloraGame::changedNameKey), 1) << "kept across launches";
    EXPECT_EQ(profile->changeNameButton, nullptr);
    EXPECT_EQ(serverName(), "Skywalker");
    VeloraGame::instance().user.changedName = 0;
}

TEST_F(Profile, anOfflineRenameKeepsTheServersNameAndRetriesUntilTheServerAnswers) {
    prefs().setString("name", "Me");
    open();
    Settings::instance().set("backend_url", "http://127.0.0.1:9/");
    profile->inputName->setText("Nomad");
    profile->saveName();
    waitForAnswer();
    EXPECT_EQ(popUpText(), NameChange::connectionPrompt);
    EXPECT_EQ(prefs().getString("name"), "Me") << "the device keeps the server's name";
    EXPECT_EQ(profile->playerName->text(), "Me");
    EXPECT_EQ(VeloraGame::instance().user.changedName, 0);

    pressPopUpButton(); // still no server: the prompt again
    waitForAnswer();
    EXPECT_EQ(popUpText(), NameChange::connectionPrompt);

    Settings::instance().set("backend_url", liveUrl);
    // Changed while the prompt is up. Had the retry kept the text of the first try, the server
    // would end up with "Nomad".
    profile->inputName->setText("Nomad2"); // the retry sends the field's current text
    pressPopUpButton();
    waitForAnswer();
    EXPECT_FALSE(popUpShows());
    EXPECT_EQ(serverName(), "Nomad2");
    EXPECT_EQ(prefs().getString("name"), "Nomad2");
    EXPECT_EQ(VeloraGame::instance().user.changedName, 1);
    VeloraGame::instance().user.changedName = 0;
}

TEST_F(Profile, backLeavesTheOfflinePromptAndTheSameNameCanBeSentAgain) {
    prefs().setString("name", "Me");
    openFromMenu();
    Settings::instance().set("backend_url", "http://127.0.0.1:9/");
    renameTo("Nomad");
    waitForAnswer();
    ASSERT_EQ(popUpText(), NameChange::connectionPrompt);

    // The prompt lies over the rename box, and a further press could reach the exit panel; the
    // checks below make sure that only the topmost goes.
    pressKey(Key::Escape);
    EXPECT_FALSE(popUpShows()) << "back closes the prompt";
    EXPECT_TRUE(renameBox().activeSelf()) << "one press closes one thing";
    EXPECT_FALSE(UiManager::Instance->exitPanel->activeSelf());
    EXPECT_EQ(profile->inputName->text(), "Me") << "the field shows the name the server has";
    EXPECT_EQ(profile->playerName->text(), "Me");
    EXPECT_EQ(prefs().getString("name"), "Me");

    Settings::instance().set("backend_url", liveUrl);
    // The failed try left "Me" stored, so "Nomad" still counts as a change and is not dropped like
    // an unchanged name.
    profile->inputName->setText("Nomad"); // the same name again is sent
    GameObject* save = harness.engine().find("SaveButton");
    save->getComponent<Button>()->onClick.invoke();
    EXPECT_EQ(popUpText(), "Loading");
    waitForAnswer();
    EXPECT_FALSE(popUpShows());
    EXPECT_EQ(serverName(), "Nomad");
    EXPECT_EQ(prefs().getString("name"), "Nomad");
    EXPECT_EQ(profile->playerName->text(), "Nomad");
    EXPECT_EQ(profile->changeNameButton, nullptr);
    VeloraGame::instance().user.changedName = 0;
}

// The "Me" that BoardServer sets at the start does not use up the rename, so "Elsewhere" is
// accepted and "Nova" is the one too many.
TEST_F(Profile, aRenameTheServerRefusesShowsWhyAndTheServersName) {
    // Another device of this account has used its one rename.
    backend.post("/api/v1/user/name", {{"name", "Elsewhere"}}, playerToken);
    // This device still has the old name and an unused rename, so the button is there and the
    // refusal has to come from the server.
    prefs().setString("name", "Me");
    openFromMenu();
    renameTo("Nova");
    waitForAnswer();
    EXPECT_EQ(popUpText(), "This account has already changed its name.");
    // The server's name need not arrive in the same frame as the refusal, hence the wait.
    ASSERT_TRUE(pump([this] { return prefs().getString("name") == "Elsewhere"; }))
        << "the device takes the name the server has";
    EXPECT_EQ(profile->playerName->text(), "Elsewhere");
    EXPECT_EQ(profile->inputName->text(), "Elsewhere");
    EXPECT_EQ(VeloraGame::instance().user.changedName, 1);

    pressPopUpButton();
    harness.step(2);
    EXPECT_FALSE(popUpShows());
    EXPECT_FALSE(renameBox().activeSelf());
    EXPECT_EQ(profile->changeNameButton, nullptr) << "the used rename has no button";
    VeloraGame::instance().user.changedName = 0;
}

TEST_F(Profile, aNameTheRuleRefusesIsRefusedInTheFieldAndNothingIsSent) {
    prefs().setString("name", "Me");
    openFromMenu();
    struct Case {
        const char* name;
        const char* shown;
    };
    // The first five hold characters that cannot be seen or are not valid in a name; the last puts
    // six combining marks on one letter.
    const Case cases[] = {
        {"Ann\xE2\x80\xAELee", "the name holds invisible or formatting characters"}, // right-to-left override
        {"Ann\xE2\x80\x8B", "the name holds invisible or formatting characters"},    // zero width space
        {"\xE3\x85\xA4", "the name holds invisible or formatting characters"},       // Hangul filler
        {"\xE2\xA0\x80", "the name holds invisible or formatting characters"},       // blank Braille
        {"Ann\xEF\xBF\xBF", "the name holds characters that are not assigned or reserved"},
        {"a\xCC\x81\xCC\x82\xCC\x83\xCC\x84\xCC\x85\xCC\x86", "the name holds too many combining marks in a row"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        renameTo(c.name);
        harness.step(1);
        // One frame and no wait for an answer: the device itself checks the rule and shows the
        // reason at once.
        EXPECT_EQ(popUpText(), c.shown);
        pressKey(Key::Escape);
        EXPECT_FALSE(popUpShows());
        EXPECT_EQ(prefs().getString("name"), "Me");
    }
    EXPECT_EQ(serverName(), "Me") << "nothing reached the server";
}

TEST_F(Profile, theStandaloneRenameLoadsTheGameAfterASuccess) {
    prefs().setString("name", "Me");
    harness.loadScene("ChangeName");
    harness.step(1);
    auto* manager = harness.engine().findObjectOfType<ChangeNameManager>();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->inputName->text(), "Me");
    manager->inputName->setText("Solo");
    manager->saveName();
    // A success leaves the scene, and the manager goes with it, so nothing is read from it after
    // this.
    ASSERT_TRUE(pump([this] { return sceneName() == "Game3"; }));
    EXPECT_EQ(serverName(), "Solo");
    VeloraGame::instance().user.changedName = 0;
}

} // namespace
