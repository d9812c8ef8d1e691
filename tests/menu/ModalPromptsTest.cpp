#include "crosspromo/TarvoCrossPromo.h"
#include "crosspromo/TarvoCrossPromo_Single.h"
#include "store/GUIStoreManager.h"
#include "store/GridContent.h"
#include "store/GridStoreRowTemplate.h"

#include "boot/PersistentObjects.h"
#include "boot/PopUpManager.h"
#include "boot/VeloraGame.h"
#include "menu/UiManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/io/Preferences.h"
#include "platform/render/Assets.h"
#include "platform/services/FakeLinkOpener.h"
#include "platform/services/HouseAdScreen.h"
#include "platform/services/HouseAdService.h"
#include "platform/services/Services.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiSystem.h"
#include "player/DataManager.h"
#include "player/PlayerData.h"
#include "rewards/WheelManager.h"
#include "run/CanvasScript.h"
#include "run/GameManager.h"
#include "scenes/Scenes.h"
#include "social/ProfileManager.h"
#include "support/DailyWheel.h"
#include "support/EngineHarness.h"
#include "support/QuickHouseAds.h"
#include "support/ScreenTaps.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace updraft::test {
namespace {

// The list of promoted games the device keeps, with the one game whose clip is on the device.
constexpr const char* promoListText = R"({"promoGameData":[{"folderName":"comet","appName":"Game comet",
"videoClip":"comet_clip.mp4","videoPreviewImage":"","iconImage":"","bannerImage":"",
"iOSUrl":"https://updraft.example/games/comet/ios","androidUrl":"https://updraft.example/games/comet/android",
"iOSBundleId":"example.ios.comet","androidBundleId":"example.comet"}]})";

// The game scene as a player meets it, with a promoted game ready for the menu's banner and
// enough gems for the store's confirmation. `wheelToday` leaves the day's wheel open.
struct Game {
    std::unique_ptr<EngineHarness> h;
    std::unique_ptr<HouseAdService> ads; // made by showHouseAd

    explicit Game(Vec2 screen, bool wheelToday = false, const std::string& language = "English",
                  const std::string& scene = "Game3") {
        registerGameContent();
        VeloraGame::revive = false;
        Random::seed(5);
        h = std::make_unique<EngineHarness>();
        Input::setScreenSize(screen);
        std::ofstream(h->dataDir() / "updraft.json") << promoListText;
        std::filesystem::copy_file(Assets::path("promo/cometcourier/video/cometcourier_clip.mp4"),
                                   h->dataDir() / "comet_clip.mp4");
        PersistentObjects::ensure();
        PlayerData record = PlayerData::defaultRecord();
        record.currency = 400;
        DataManager::Serialize(record);
        Preferences::device().setString("language", language);
        Preferences::device().save();
        h->loadScene(scene);
        h->step(3);
        if (scene != "Game3") return;
        TarvoCrossPromo& promo = *TarvoCrossPromo::Instance;
        // The clip's check decodes it on a thread of its own; a loaded machine may take a while.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!promo.GetPromoGame() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            h->step();
        }
        if (!wheelToday) {
            closeDailyWheel();
            // A later visit of the day: the menu's set-up shows the banner on the main tab.
            GameManager::Instance->showDrawer();
        }
        h->step(10);
    }
    ~Game() {
        ads.reset(); // the ad service goes before the engine it draws through
        // The promotion's clip decoder goes with the engine that runs it.
        if (TarvoCrossPromo::Instance) destroy(TarvoCrossPromo::Instance->gameObject());
        h->step();
    }

    static UiManager& menu() { return *UiManager::Instance; }
    static TarvoCrossPromo_Single& banner() { return *TarvoCrossPromo::Instance->singleScreen; }
    bool bannerSeen() const {
        TarvoCrossPromo_Single& card = banner();
        return card.gameObject().activeInHierarchy() && groupStateOf(card).alpha > 0;
    }
    void tap(const GameObject& element) { tapOn(*h, element); }
    void tap(const Component& element) { tapOn(*h, element); }
    void pressBack() {
        InputEvent event;
        event.type = InputEvent::Type::KeyDown;
        event.key = Key::Escape;
        h->input().eventAtFrame(h->frame() + 1, event);
        h->step(3);
    }
    GameObject& openStore() {
        tap(childAt(*menu().mainMenuPanel, "ShopButton"));
        return GUIStoreManager::Instance->gameObject();
    }
    // Taps the play button, starts the run with a short touch and lets the balloon sink to its end.
    GameObject& playUntilGameOver() {
        GameManager& game = *GameManager::Instance;
        tap(*game.canvas->startButton);
        h->input().tap(h->frame(), {10, 10}, 2);
        bool ended = h->stepUntil([&] { return game.canvas->endPanel->activeInHierarchy(); }, 60 * 30);
        if (!ended) throw std::runtime_error("the run did not end");
        h->stepSeconds(0.5); // the panel's entrance
        return *game.canvas->endPanel;
    }
};

// One prompt as the player meets it: the screen it opens over, how it opens, and the controls
// that must take the taps on them (paths below the prompt's root; an empty list: every
// control of an ad screen, found by the ad's own positions).
struct PromptCase {
    const char* what;
    bool wheelToday;
    std::function<GameObject&(Game&)> open;
    std::vector<std::string> controls;
    std::string scene = "Game3";
};

HouseAdSettings quickAds() {
    HouseAdSettings s = test::quickHouseAds();
    s.loadSeconds = 0.1;
    s.interstitialCloseAfterSeconds = 1;
    s.rewardedSeconds = 2;
    s.rewardedCloseAfterSeconds = 1;
    return s;
}

// An ad of the house service, shown over whatever the game shows now, as the ad adapter shows
// one for the video revive or between runs.
GameObject& showHouseAd(Game& game, AdFormat format) {
    std::unique_ptr<HouseAdService>& ads = game.ads;
    ads = std::make_unique<HouseAdService>(game.h->engine(), quickAds());
    ads->initialise();
    game.h->stepSeconds(0.2);
    ads->loadInterstitial("video-interstitial");
    ads->loadRewardedVideo("rewarded-video");
    game.h->stepSeconds(0.3);
    if (format == AdFormat::Interstitial)
        ads->showInterstitial("video-interstitial");
    else
        ads->showRewardedVideo("rewarded-video");
    game.h->step();
    HouseAdScreen* screen = ads->screen();
    if (!screen) throw std::runtime_error("the house ad did not show");
    // Both controls are up: the close control, and the ad's button (a rewarded video's once watched).
    game.h->stepUntil(
        [&] { return screen->isClosable() && (format == AdFormat::Interstitial || screen->hasEarnedReward()); },
        60 * 5);
    return screen->gameObject();
}

GameObject& popUpQuestion() {
    PopUpManager::Instance->show(
        "Keep the progress on this device?", true, "SERVER", "LOCAL", [] {}, [] {});
    return *PopUpManager::Instance->currentPopup;
}

GameObject& popUpPrompt() {
    PopUpManager::Instance->showPrompt("No connection", "RETRY", [] {});
    return *PopUpManager::Instance->currentPopup;
}

const std::vector<std::string> exitControls{"Card/Stay", "Card/Quit"};
const std::vector<std::string> popUpQuestionControls{"Panel/Yes", "Panel/No"};

std::vector<PromptCase> everyPrompt() {
    return {
        {"the exit prompt over the main tab and its banner", false,
         [](Game& g) -> GameObject& {
             g.pressBack();
             return *Game::menu().exitPanel;
         },
         exitControls},
        {"the exit prompt over the profile tab", false,
         [](Game& g) -> GameObject& {
             g.tap(*Game::menu().profileButton);
             g.pressBack();
             return *Game::menu().exitPanel;
         },
         exitControls},
        {"the exit prompt over the ranks tab", false,
         [](Game& g) -> GameObject& {
             g.tap(*Game::menu().leaderBoardButton);
             g.pressBack();
             return *Game::menu().exitPanel;
         },
         exitControls},
        {"the settings pop-up over the main tab",
         false,
         [](Game& g) -> GameObject& {
             g.tap(childAt(*Game::menu().mainMenuPanel, "SettingsButton"));
             return *Game::menu().settingPanel;
         },
         {"Close", "Music/Switch", "Effects/Switch", "Vibration/Switch", "Language/LanguageButton", "Rate", "HowToPlay",
          "Facebook", "Twitter", "Youtube", "MoreGames"}},
        {"the store over the main tab",
         false,
         [](Game& g) -> GameObject& { return g.openStore(); },
         {"Close", "Sheet/Tabs/Skins", "Sheet/Tabs/Trails", "Sheet/Tabs/Colors", "Sheet/Tabs/Shapes"}},
        {"the store's confirmation panel",
         false,
         [](Game& g) -> GameObject& {
             g.openStore();
             for (GridStoreRowTemplate* tile : GUIStoreManager::Instance->gridContent->allRows)
                 if (!tile->owned) {
                     g.tap(*tile);
                     break;
                 }
             return *GUIStoreManager::Instance->confirmationCover;
         },
         {"ConfirmationPanel/Buy", "ConfirmationPanel/Cancel"}},
        {"the change-name panel over the profile tab",
         false,
         [](Game& g) -> GameObject& {
             g.tap(*Game::menu().profileButton);
             ProfileManager* profile = Game::menu().profilePanel->getComponentInChildren<ProfileManager>(true);
             g.tap(*profile->changeNameButton);
             return *Game::menu().changeNamePanel;
         },
         {"CancelButton"}},
        {"the day's wheel over the menu",
         true,
         [](Game&) -> GameObject& { return *Game::menu().wheelOfFortune; },
         {"SpinButton"}},
        {"the day's wheel once spun, with its prize to collect",
         true,
         [](Game& g) -> GameObject& {
             GameObject& wheel = *Game::menu().wheelOfFortune;
             g.tap(childAt(wheel, "SpinButton"));
             g.h->stepUntil([&] { return childAt(wheel, "ExitButton").activeInHierarchy(); }, 60 * 20);
             return wheel;
         },
         {"ExitButton"}},
        {"the sign-in's question over the main tab and its banner", false,
         [](Game&) -> GameObject& { return popUpQuestion(); }, popUpQuestionControls},
        {"the sign-in's question over the day's wheel", true, [](Game&) -> GameObject& { return popUpQuestion(); },
         popUpQuestionControls},
        {"a retry prompt over the store",
         false,
         [](Game& g) -> GameObject& {
             g.openStore();
             return popUpPrompt();
         },
         {"Panel/Yes"}},
        {"a retry prompt over the ranks tab",
         false,
         [](Game& g) -> GameObject& {
             g.tap(*Game::menu().leaderBoardButton);
             return popUpPrompt();
         },
         {"Panel/Yes"}},
        {"the revive offer at the end of a run",
         false,
         [](Game& g) -> GameObject& { return g.playUntilGameOver(); },
         {"DoubleCoinsOption/Button", "ReviveOption/Button", "RestartButton", "HomeButton"}},
        {"the video ad of a revive over the revive offer",
         false,
         [](Game& g) -> GameObject& {
             g.playUntilGameOver();
             return showHouseAd(g, AdFormat::RewardedVideo);
         },
         {}},
        {"an interstitial over the main tab and its banner",
         false,
         [](Game& g) -> GameObject& { return showHouseAd(g, AdFormat::Interstitial); },
         {}},
    };
}

bool isInside(const GameObject& object, const GameObject& root) {
    for (const Transform* t = &object.transform(); t; t = t->parent())
        if (t == &root.transform()) return true;
    return false;
}

// Every prompt and pop-up the game opens, over each screen it opens on and on three shapes of
// phone: the prompt is the top of the screen, so a tap on any of its controls reaches that
// control and nothing else (the interface's own hit test decides), and the promotion banner is
// out of sight while it is open.
TEST(ModalPrompts, noPromptIsEverCoveredByAnotherScreen) {
    for (Vec2 screen : {Vec2{540, 960}, Vec2{540, 1170}, Vec2{720, 960}}) {
        for (const PromptCase& c : everyPrompt()) {
            SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(static_cast<int>(screen.x)) + "x" +
                         std::to_string(static_cast<int>(screen.y)));
            Game game(screen, c.wheelToday, "English", c.scene);
            if (c.scene == "Game3" && !c.wheelToday) {
                EXPECT_TRUE(game.bannerSeen()) << "the menu shows its banner";
            }
            GameObject& prompt = c.open(game);
            game.h->stepSeconds(0.3); // the banner's own way out, where the prompt sends it off
            UiSystem::instance().layoutNow();
            if (!prompt.activeInHierarchy()) {
                ADD_FAILURE() << "the prompt did not open";
                continue;
            }
            EXPECT_FALSE(game.bannerSeen()) << "the banner steps aside while a prompt is open";
            if (c.controls.empty()) {
                HouseAdScreen& ad = *prompt.getComponent<HouseAdScreen>();
                for (Vec2 at : {ad.closeControlPosition(), ad.actionButtonPosition()}) {
                    Selectable* hit = UiSystem::instance().selectableAt(at);
                    EXPECT_TRUE(hit && isInside(hit->gameObject(), prompt))
                        << "the ad's tap at " << at.x << "," << at.y << " goes to \""
                        << (hit ? hit->gameObject().name() : "nothing") << "\"";
                }
            }
            for (const std::string& path : c.controls) {
                GameObject& control = childAt(prompt, path);
                Selectable* hit = controlAt(control);
                EXPECT_EQ(hit, control.getComponent<Selectable>())
                    << path << ": the tap goes to \"" << (hit ? hit->gameObject().name() : "nothing") << "\"";
            }
        }
    }
}

// Back on the main tab asks whether to leave, in front of the banner, in either language: STAY
// closes the question and opens no store page, and the banner comes back.
TEST(ModalPrompts, stayOnTheExitPromptOverTheBannerClosesItAndOpensNothing) {
    for (const char* language : {"English", "French"}) {
        SCOPED_TRACE(language);
        Game game({540, 960}, false, language);
        ASSERT_TRUE(game.bannerSeen()) << "the banner shows on the main tab";
        game.pressBack();
        GameObject& exit = *Game::menu().exitPanel;
        ASSERT_TRUE(exit.activeInHierarchy());
        EXPECT_FALSE(game.bannerSeen());
        game.tap(childAt(exit, "Card/Stay"));
        EXPECT_FALSE(exit.activeInHierarchy());
        EXPECT_TRUE(Services::current().as<FakeLinkOpener>().opened.empty()) << "no store page opened";
        game.h->step(2);
        EXPECT_TRUE(game.bannerSeen()) << "the banner is back once the question is gone";
    }
}

} // namespace
} // namespace updraft::test
