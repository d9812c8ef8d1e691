#include "boot/SDKIds.h"
#include "boot/VeloraGame.h"
#include "menu/MenuManager.h"
#include "platform/audio/AudioListener.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Settings.h"
#include "platform/io/Preferences.h"
#include "platform/services/FakeEventAnalytics.h"
#include "platform/services/FakeLinkOpener.h"
#include "platform/services/Services.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Toggle.h"
#include "scenes/Scenes.h"
#include "support/DailyWheel.h"
#include "support/EngineHarness.h"
#include "support/OffscreenDisplay.h"
#include "support/Waiting.h"

#include <gtest/gtest.h>

#include <string>

using namespace updraft;
using updraft::test::EngineHarness;
using updraft::test::OffscreenDisplay;

namespace {

// The real game scene and the stand-alone screens, reached by touches on what the player sees.
struct StandAloneScreens : ::testing::Test {
    bool registered = (registerGameContent(), VeloraGame::revive = false, true);
    EngineHarness h{"Game3"};
    OffscreenDisplay screen{540, 960};

    StandAloneScreens() {
        h.step(2);
        test::closeDailyWheel();
        h.step();
    }
    static std::string scene() { return SceneManager::activeScene().name(); }
    GameObject& shown(const char* name) {
        GameObject* found = h.engine().find(name);
        if (!found) throw std::runtime_error(std::string("nothing named ") + name + " is on screen in " + scene());
        return *found;
    }
    // A tap on the middle of the named control, then a few frames.
    void touch(const char* name) { touch(shown(name)); }
    void touch(GameObject& control) {
        auto corners = control.getComponent<RectTransform>()->worldCorners();
        h.input().tap(h.frame(), (corners[0] + corners[2]) * 0.5f);
        h.step(3);
        settle();
    }
    // A screen that asks the backend shows its waiting pop-up (the menu's ranks tab its loading
    // panel) until the answer, as the player sees; there is no backend here, so the answer is a
    // quick failure.
    void settle() {
        h.step(2); // the screen starts, and asks
        ASSERT_TRUE(h.stepUntil(test::nothingWaits, 600));
    }
    // The sound button's speaker as drawn now, and the manager's two pictures.
    bool speakerShowsOn() {
        GameObject& icon = shown("SoundButton").transform().child(0).gameObject();
        MenuManager& manager = *h.engine().findObjectOfType<MenuManager>();
        EXPECT_EQ(icon.getComponent<Image>()->sprite.texture == manager.musicOn.texture,
                  icon.getComponent<Image>()->sprite.texture != manager.musicOff.texture);
        return icon.getComponent<Image>()->sprite.texture == manager.musicOn.texture;
    }
    static int music() { return Preferences::device().getInt("music", -1); }
};

TEST_F(StandAloneScreens, fromTheMenuIntoEachScreenAndBackWithTheSoundButtonWorkingThere) {
    // The menu's profile tab opens the stand-alone profile from its corner.
    touch("ProfileButton");
    touch("OpenProfileScreen");
    ASSERT_EQ(scene(), "Profile");
    ASSERT_EQ(music(), 1);
    EXPECT_TRUE(speakerShowsOn());
    touch("SoundButton");
    EXPECT_EQ(music(), 0) << "the stand-alone screen's sound button mutes";
    EXPECT_EQ(AudioListener::volume(), 0);
    EXPECT_FALSE(speakerShowsOn());

    // Its rename opens the rename screen, whose BACK returns to the profile.
    touch("ChangeNameButton");
    ASSERT_EQ(scene(), "ChangeName");
    EXPECT_FALSE(speakerShowsOn()) << "a screen shows the kept setting from its first frame";
    touch("BackButton");
    ASSERT_EQ(scene(), "Profile");

    // On to the leaderboard; a revive's "restart" left over is cleared on the way.
    Preferences::device().setInt("restart", 1);
    touch("RanksButton");
    ASSERT_EQ(scene(), "Leaderboard");
    EXPECT_EQ(Preferences::device().getInt("restart", -1), 0);
    touch("SoundButton");
    EXPECT_EQ(music(), 1);
    EXPECT_EQ(AudioListener::volume(), 1);
    EXPECT_TRUE(speakerShowsOn());

    // PLAY is the way back to the game's menu.
    touch("PlayButton");
    ASSERT_EQ(scene(), "Game3");
    test::closeDailyWheel();
    h.step();
    EXPECT_NO_THROW(shown("StartButton")) << "the menu, ready to play";

    // The menu's ranks tab opens the stand-alone leaderboard too.
    touch("LeaderBoardButton");
    touch("OpenLeaderboardScreen");
    EXPECT_EQ(scene(), "Leaderboard");
}

TEST_F(StandAloneScreens, eachScreensOwnTabTakesNoTapAndTheOthersLeadToTheirScreens) {
    struct Case {
        const char* screen;
        const char* ownTab;
        const char* otherTab;
        const char* leadsTo;
    } cases[] = {
        {"Leaderboard", "RanksButton", "ProfileButton", "Profile"},
        {"Profile", "ProfileButton", "RanksButton", "Leaderboard"},
        {"ChangeName", "ProfileButton", "PlayButton", "Game3"},
    };
    for (const Case& c : cases) {
        h.loadScene(c.screen);
        settle();
        touch(c.ownTab);
        EXPECT_EQ(scene(), c.screen) << "the lit tab of " << c.screen << " stays";
        touch(c.otherTab);
        EXPECT_EQ(scene(), c.leadsTo) << c.otherTab << " on " << c.screen;
    }
}

TEST_F(StandAloneScreens, theMoreTabOpensTheGamesPageAndNamesTheScreen) {
    // The games page is the operator's setting (empty until filled).
    for (const char* key : {"link_moregames_android", "link_moregames_ios"})
        Settings::instance().set(key, "https://games.example/all");
    SDKIds::reload();
    h.loadScene("Leaderboard");
    settle();
    touch("MoreButton");
    auto& links = Services::current().as<FakeLinkOpener>();
    ASSERT_EQ(links.opened.size(), 1u);
    EXPECT_FALSE(links.opened[0].empty());
    auto sent = Services::current().as<FakeEventAnalytics>().eventsNamed("more_games_open");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].value, "Leaderboard");
    Settings::instance().reset();
    SDKIds::reload();
}

TEST_F(StandAloneScreens, theMenusSoundButtonAndTheSettingsMusicSwitchShowOneSetting) {
    EXPECT_TRUE(speakerShowsOn());
    touch("SoundButton");
    EXPECT_EQ(music(), 0);
    EXPECT_FALSE(speakerShowsOn());
    touch("SettingsButton");
    GameObject& switchObject = shown("Music").transform().find("Switch")->gameObject();
    EXPECT_FALSE(switchObject.getComponent<Toggle>()->isOn()) << "the switch follows the button";
    touch(switchObject);
    EXPECT_EQ(music(), 1);
    EXPECT_TRUE(speakerShowsOn()) << "the button follows the switch";
}

} // namespace
