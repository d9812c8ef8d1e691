/*
 * Calls the menu's own handlers on an opened game and checks what each leaves behind: the panels
 * shown, the preferences kept, the links opened and the analytics events sent. Both suites mix in
 * MenuFixture, but MainMenu opens the menu in SetUp while MenuAtStart leaves open() to each test,
 * so that a test can store preferences first. Panels and flags are mostly read straight after the
 * call, while animator states are read after the engine has stepped.
 */
#include "MenuFixture.h"
#include "store/GUIStoreManager.h"

#include "boot/SDKIds.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Settings.h"
#include "platform/render/Animator.h"
#include "platform/services/FakeReviewPrompt.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "run/SoundManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace updraft;

namespace {

struct MainMenu : ::testing::Test, test::MenuFixture {
    void SetUp() override { open(); }

    // The one active tab: its button locked, its image at full strength beside the dimmed
    // others, its glow the only one shown, its panel shown.
    void expectActiveTab(Button* button, Image* image, GameObject* panel, int glow) {
        UiManager& m = menu();
        // The active tab's button is the one that cannot be pressed, so comparing with the
        // argument gives the expected value for all three.
        for (Button* each : {m.mainMenuButton, m.profileButton, m.leaderBoardButton})
            EXPECT_EQ(each->interactable(), each != button) << each->gameObject().name();
        // tarvoImage has no panel in the checks below and no test passes it as the active image,
        // so it is expected dimmed each time.
        for (Image* each : {m.mainMenuImage, m.profileImage, m.leaderboardImage, m.tarvoImage})
            EXPECT_FLOAT_EQ(each->color.a, each == image ? 1.0f : UiManager::restingTabAlpha)
                << each->gameObject().name();
        for (GameObject* each : {m.mainMenuPanel, m.profilePanel, m.leaderBoardPanel})
            EXPECT_EQ(each->activeSelf(), each == panel) << each->name();
        // The index follows the order of the tabs: 0 for main, 1 for profile, 2 for the
        // leaderboard.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(m.glows[static_cast<size_t>(i)]->activeSelf(), i == glow) << "glow " << i;
        EXPECT_EQ(m.lastPanelActive, panel);
    }
};

TEST_F(MainMenu, opensOnTheMainTabWithTheBalanceLabel) {
    expectActiveTab(menu().mainMenuButton, menu().mainMenuImage, menu().mainMenuPanel, 0);
    EXPECT_TRUE(menu().comenPanel->activeSelf());
    EXPECT_TRUE(game().GUICanvas->activeSelf()) << "the deferred set-up shows the menu";
    menu().setCoinText(1250);
    // The coin is a rich-text tag inside the string, so the exact match also fixes its colour, the
    // single space and a number without a thousands separator.
    EXPECT_EQ(menu().coinsText->text(), "<sprite index=0 color=\"#1CEBFF\"> 1250");
}

TEST_F(MainMenu, profileThenMainReleasesTheProfileTab) {
    menu().onProfileButtonClick();
    expectActiveTab(menu().profileButton, menu().profileImage, menu().profilePanel, 1);
    EXPECT_TRUE(menu().comenPanel->activeSelf()) << "the shared panel goes with the profile tab";
    h->step(2);
    EXPECT_EQ(menu().profileAnim->currentState(), "Idle") << "the active tab's animation stops";

    // Set by hand so that the false expected below can only come from onMenuButtonClick(false),
    // whatever the profile click did to the flag.
    game().drawerShown = true;
    menu().onMenuButtonClick(false);
    expectActiveTab(menu().mainMenuButton, menu().mainMenuImage, menu().mainMenuPanel, 0);
    EXPECT_FALSE(game().drawerShown) << "leaving the profile tab hides the banner";
    h->step(2);
    EXPECT_EQ(menu().profileAnim->currentState(), "Pulse") << "the profile animation plays again";

    // The profile tab is opened again so that the click with true is a real change of tab, like
    // the one with false above.
    menu().onProfileButtonClick();
    menu().onMenuButtonClick(true);
    EXPECT_TRUE(game().drawerShown) << "the main tab's own click shows the banner";
}

TEST_F(MainMenu, theLeaderboardTabHidesTheSharedPanelAndMoreGamesKeepsTheTab) {
    menu().onLeaderBoardButtonClick();
    expectActiveTab(menu().leaderBoardButton, menu().leaderboardImage, menu().leaderBoardPanel, 2);
    EXPECT_FALSE(menu().comenPanel->activeSelf());

    menu().onTarvoButtonClick();
    // The same arguments as before the click: opening the link moves no tab, panel or glow.
    expectActiveTab(menu().leaderBoardButton, menu().leaderboardImage, menu().leaderBoardPanel, 2);
    ASSERT_EQ(links().opened.size(), 1u);
    EXPECT_EQ(links().opened[0], SDKIds::Instance()->moregames_android) << "every platform but the iPhone";
    std::vector<FakeEventAnalytics::Event> sent = analytics().eventsNamed("more_games_open");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].parameterName, "navigation_source");
    EXPECT_EQ(sent[0].value, "Settings Menu");
}

TEST_F(MainMenu, cancellingAPopUpShowsTheBannerOnlyOnTheMainTab) {
    menu().onSettingsButtonClick();
    EXPECT_TRUE(menu().coverPanel->activeSelf());
    EXPECT_TRUE(menu().settingPanel->activeSelf());
    EXPECT_FALSE(game().drawerShown);
    menu().CancelPanel(menu().settingPanel);
    EXPECT_FALSE(menu().coverPanel->activeSelf());
    EXPECT_FALSE(menu().settingPanel->activeSelf());
    EXPECT_TRUE(game().drawerShown) << "main tab";

    // The same pop-up opened and closed from another tab: closing it must not bring the banner
    // back there.
    menu().onProfileButtonClick();
    menu().onSettingsButtonClick();
    menu().CancelPanel(menu().settingPanel);
    EXPECT_FALSE(game().drawerShown) << "profile tab";
}

TEST_F(MainMenu, socialLinksMatchTheirNamesExactly) {
    // The links are the operator's settings (empty until filled).
    Settings& settings = Settings::instance();
    // Three different addresses, so that a name leading to the wrong network fails. They are set
    // before reload() so that the ids read below hold them.
    settings.set("link_facebook", "https://social.example/updraft");
    settings.set("link_twitter", "https://news.example/updraft");
    settings.set("link_youtube", "https://videos.example/updraft");
    SDKIds::reload();
    const SDKIds& ids = *SDKIds::Instance();
    struct Case {
        const char* clicked;
        std::string link; // "" for nothing opened
        const char* event;
        const char* why;
    } cases[] = {
        {"Facebook", ids.facebook, "social_facebook", "the three networks by name"},
        {"Twitter", ids.twitter, "social_twitter", ""},
        {"Youtube", ids.youtube, "social_youtube", ""},
        {"facebook", "", "", "the comparison is case-sensitive"},
        {"YouTube", "", "", "a near spelling is not the link"},
        {"", "", "", "an empty name"},
    };
    for (const Case& c : cases) {
        links().opened.clear();
        // The links are cleared for each case but the event log keeps growing, so a rejected name
        // is checked against the count taken just before its click.
        size_t before = analytics().events().size();
        menu().socialLink(c.clicked);
        // An empty link selects the "nothing happens" branch. The three real networks reach the
        // other one only because their settings were filled above.
        if (c.link.empty()) {
            EXPECT_TRUE(links().opened.empty()) << c.clicked << ": " << c.why;
            EXPECT_EQ(analytics().events().size(), before) << c.clicked;
        } else {
            ASSERT_EQ(links().opened.size(), 1u) << c.clicked;
            EXPECT_EQ(links().opened[0], c.link) << c.clicked;
            // This counts over the whole log, and one is right because no two cases share an event
            // name.
            EXPECT_EQ(analytics().eventsNamed(c.event).size(), 1u) << c.clicked;
        }
    }
    // The settings are shared by the whole process, so the test's links are taken out of them and
    // then out of SDKIds.
    settings.reset();
    SDKIds::reload();
}

TEST_F(MainMenu, legalLinksAndTheReviewPrompt) {
    menu().privacyAndPolicyButton();
    menu().termsOfService();
    menu().moreGameButton();
    const SDKIds& ids = *SDKIds::Instance();
    // Compares the whole list, so the order of the three clicks counts and an extra link would
    // fail.
    EXPECT_EQ(links().opened, (std::vector<std::string>{ids.policy, ids.terms, ids.moregames_android}));
    EXPECT_TRUE(analytics().eventsNamed("more_games_open").empty()) << "the settings' button sends no event";
    menu().rateTheGameButton();
    EXPECT_EQ(Services::current().as<FakeReviewPrompt>().requests, 1);
}

TEST_F(MainMenu, theTabAnimationsStartStaggeredInRealTime) {
    // The tab animations run while the world is frozen.
    h->stepSeconds(0.15);
    EXPECT_EQ(menu().profileAnim->currentState(), "Pulse");
    EXPECT_EQ(menu().leaderboardAnim->currentState(), "Idle");
    EXPECT_EQ(menu().tarvoAnim->currentState(), "Idle");
    // 0.35 s in total: past the leaderboard's start at 0.25 s and short of the last one at 0.5 s.
    h->stepSeconds(0.2);
    EXPECT_EQ(menu().leaderboardAnim->currentState(), "Pulse") << "after 0.25 s";
    EXPECT_EQ(menu().tarvoAnim->currentState(), "Idle");
    h->stepSeconds(0.25);
    EXPECT_EQ(menu().tarvoAnim->currentState(), "Pulse") << "after 0.5 s";
}

TEST_F(MainMenu, theSwitchesAreKept) {
    menu().vibrateToggle->setIsOn(false);
    EXPECT_FALSE(game().vibrate);
    // The key's presence is the setting: switching vibration off creates it and switching it on
    // removes it.
    EXPECT_TRUE(prefs().hasKey("NoVibrate"));
    menu().vibrateToggle->setIsOn(true);
    EXPECT_TRUE(game().vibrate);
    EXPECT_FALSE(prefs().hasKey("NoVibrate"));

    menu().musicToggle->setIsOn(false);
    // The default of -1 tells a stored 0 from a key that was never written.
    EXPECT_EQ(prefs().getInt("music", -1), 0);
    EXPECT_EQ(AudioListener::volume(), 0);
    menu().musicToggle->setIsOn(true);
    EXPECT_EQ(prefs().getInt("music", -1), 1);
    EXPECT_EQ(AudioListener::volume(), 1);

    SoundManager& sound = *SoundManager::Instance;
    menu().sfxToggle->setIsOn(false);
    EXPECT_EQ(prefs().getInt("sfx", -1), 0);
    // Effects are silenced on their own source, not on the listener as the music switch does,
    // which is why the menu music can stay audible.
    EXPECT_EQ(sound.crash->volume(), 0) << "effects silent";
    EXPECT_GT(sound.menuBackground->volume(), 0) << "the music plays on";
    menu().sfxToggle->setIsOn(true);
    EXPECT_GT(sound.crash->volume(), 0);
}

TEST_F(MainMenu, theLanguageButtonGoesThroughThePacksAndKeepsTheChoice) {
    std::string first = menu().languageText->text();
    EXPECT_EQ(first, "English") << "the fake device speaks English";
    menu().languageButton();
    EXPECT_EQ(prefs().getString("language"), "French");
    EXPECT_EQ(menu().languageText->text(), "Français") << "each language is named in its own words";
    EXPECT_EQ(UiManager::chosenLanguage(), "French");
    // A second press leads from French back to English, so the choice goes round.
    menu().languageButton();
    EXPECT_EQ(prefs().getString("language"), "English");
}

TEST_F(MainMenu, escapeClosesTheTopPopUpOrAsksToLeave) {
    menu().onSettingsButtonClick();
    pressKey(Key::Escape);
    EXPECT_FALSE(menu().settingPanel->activeSelf());
    EXPECT_FALSE(menu().coverPanel->activeSelf());
    EXPECT_FALSE(menu().exitPanel->activeSelf()) << "one press closes one thing";

    // With nothing left to close, the same key now opens the exit prompt, and the next press
    // closes it.
    pressKey(Key::Escape);
    EXPECT_TRUE(menu().exitPanel->activeSelf());
    pressKey(Key::Escape);
    EXPECT_FALSE(menu().exitPanel->activeSelf());

    menu().showErrorPanel("No connection");
    EXPECT_EQ(menu().errorText->text(), "No connection");
    pressKey(Key::Escape);
    EXPECT_FALSE(menu().errorPanel->activeSelf());
    // Escape has been pressed four times by now, and none of them may ask the engine to quit;
    // exitGame() does.
    EXPECT_FALSE(h->engine().quitRequested());
    menu().exitGame();
    EXPECT_TRUE(h->engine().quitRequested());
}

TEST_F(MainMenu, theShopIsTheStoreOverTheCover) {
    GUIStoreManager& store = *GUIStoreManager::Instance;
    menu().onShopButtonClick();
    h->step(2);
    EXPECT_TRUE(store.gameObject().activeSelf());
    EXPECT_FALSE(game().drawerShown);
    pressKey(Key::Escape);
    EXPECT_FALSE(store.gameObject().activeSelf()) << "back closes the store";
    EXPECT_FALSE(menu().coverPanel->activeSelf());
    EXPECT_TRUE(game().GUICanvas->activeSelf()) << "the menu comes back";
    // The press was used up by closing the store, so it must not also bring up the exit prompt.
    EXPECT_FALSE(menu().exitPanel->activeSelf());
}

TEST_F(MainMenu, theChangeNamePanelTakesTheProfilesPlace) {
    menu().onProfileButtonClick();
    menu().openChangeName();
    EXPECT_FALSE(menu().profilePanel->activeSelf());
    EXPECT_TRUE(menu().changeNamePanel->activeSelf());
    // lastPanelActive follows the swap in both directions, although no tab was clicked.
    EXPECT_EQ(menu().lastPanelActive, menu().changeNamePanel);
    menu().closeChangeName();
    EXPECT_TRUE(menu().profilePanel->activeSelf());
    EXPECT_FALSE(menu().changeNamePanel->activeSelf());
    EXPECT_EQ(menu().lastPanelActive, menu().profilePanel);
}

struct MenuAtStart : ::testing::Test, test::MenuFixture {};

TEST_F(MenuAtStart, keptSwitchesShowOffAndStayOff) {
    // Stored through open()'s callback so that the menu finds them when it starts. "NoVibrate" is
    // 0 here and still means off, since its presence is what counts.
    open([] {
        Preferences::device().setInt("NoVibrate", 0);
        Preferences::device().setInt("music", 0);
    });
    EXPECT_FALSE(menu().vibrateToggle->isOn());
    EXPECT_FALSE(game().vibrate) << "the switch's handler ran and kept vibration off";
    // Setting the switch at start must not remove the key, as switching vibration on would.
    EXPECT_TRUE(prefs().hasKey("NoVibrate"));
    EXPECT_FALSE(menu().musicToggle->isOn());
    EXPECT_EQ(prefs().getInt("music", -1), 0);
    EXPECT_EQ(AudioListener::volume(), 0);
}

TEST_F(MenuAtStart, aStartedRunHidesTheMenuAndIgnoresBack) {
    open();
    game().startGame();
    h->step(2);
    EXPECT_FALSE(game().GUICanvas->activeSelf());
    // With no pop-up open this key would bring up the exit prompt on the menu; once a run has
    // started it must not.
    pressKey(Key::Escape);
    EXPECT_FALSE(menu().exitPanel->activeSelf());
}

} // namespace
