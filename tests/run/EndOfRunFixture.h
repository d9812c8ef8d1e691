#pragma once

#include "RunFixture.h"

#include "ads/AdNetworkManager.h"
#include "boot/PersistentObjects.h"
#include "boot/VeloraGame.h"
#include "interface/UiBuild.h"
#include "platform/core/Scene.h"
#include "platform/services/FakeAdService.h"
#include "platform/services/Services.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "player/CurrencyManager.h"
#include "player/DataManager.h"
#include "run/CanvasScript.h"
#include "run/GameoverPanel.h"

#include <functional>
#include <string>
#include <utility>

namespace updraft::test {

// The real ad adapter over the fake ad service: a test says which placements hold an ad and
// counts what the game showed. Loads fail, so an ad is there only when a test puts it there.
struct AdsUnderTest {
    AdNetworkManager& adapter = AdNetworkManager::instance();
    FakeAdService& service = Services::current().as<FakeAdService>();

    AdsUnderTest() { service.loadReply = FakeReply::Fail; }
    void setInterstitialReady(bool ready) { service.setReady(AdFormat::Interstitial, "video-interstitial", ready); }
    void setRewardedReady(bool ready) { service.setReady(AdFormat::RewardedVideo, "rewarded-video", ready); }
    int interstitialsShown() const { return static_cast<int>(service.argumentsOf("showInterstitial").size()); }
    int rewardedShown() const { return static_cast<int>(service.argumentsOf("showRewardedVideo").size()); }
    // The player watched the rewarded video to its reward and closed it; the adapter hears of it
    // at the start of the next frame.
    void closeAfterReward() {
        service.finishRewardedVideo();
        service.close();
    }
};

// The app singleton with a hook on its progress backups, so a test sees when the balance changed.
class WatchedApp : public VeloraGame {
public:
    std::function<void()> onBackup;
    void saveProgressToServer() override {
        VeloraGame::saveProgressToServer();
        if (onBackup) onBackup();
    }
};

// A small "Game3" of the run's own: camera, balloon, run controller with three levels, the
// heads-up display with the real game-over panel and the menu canvas. The persistent objects are
// made as at boot (the app singleton first, with a hook on its backups) and survive its loads;
// the services are the fakes. Each test starts in a fresh load, with the ad service configured.
struct EndOfRunFixture {
    static constexpr int32_t reviveCost = 100;

    struct Registration {
        Registration() {
            VeloraGame::revive = false;
            VeloraGame::revivedScore = VeloraGame::revivedGems = 0;
            VeloraGame::level = 0;
            SceneManager::registerScene("Game3", build);
        }
        ~Registration() { VeloraGame::revive = false; }
    } registration;
    EngineHarness h;
    WatchedApp& app = h.object("Game").addComponent<WatchedApp>();
    bool booted = (PersistentObjects::ensure(), true);
    CurrencyManager& currency = *CurrencyManager::Instance;
    AdsUnderTest ads;

    EndOfRunFixture() {
        h.loadScene("Game3");
        h.step(); // the ad service answers its configuration
    }

    static void build(Scene&) {
        static LevelDesign design = [] {
            LevelDesign d;
            for (int i = 0; i < 3; ++i) {
                Level level;
                level.rowCount = 10;
                level.balloonSpeed = RunFixture::balloonSpeed;
                level.maxVelocity = RunFixture::maxVelocity;
                level.glowSpeed = RunFixture::glowSpeed;
                level.maxGlowSize = RunFixture::maxGlowSize;
                d.levels.push_back(level);
            }
            return d;
        }();
        GameObject& cameraObject = RunFixture::makeCamera();
        GameObject& balloonObject = RunFixture::makeBalloon();
        auto& managerObject = GameObject::create("GameManager");
        auto& game = managerObject.addComponent<GameManager>();
        game.reviveCost = reviveCost;
        game.cameraScript = cameraObject.getComponent<CameraMovement>();
        game.balloon = balloonObject.getComponent<Balloon>();
        game.achievements = &managerObject.addComponent<achievementManager>();
        auto& parts = managerObject.addComponent<PartsManager>();
        parts.levelDesignInfo = &design;
        game.partsManager = &parts;

        auto& hudObject = GameObject::create("HUD");
        hudObject.addComponent<RectTransform>();
        hudObject.addComponent<Canvas>();
        auto& hud = hudObject.addComponent<CanvasScript>();
        Transform& root = hudObject.transform();
        hud.scoreText =
            &ui::label(ui::element("Score", root, {0.5f, 1}, {0, -90}, {700, 190}), "0", 100, Color::white());
        hud.coinsText = &ui::label(ui::element("Gems", root, {1, 1}, {-60, -80}, {300, 80}), "0", 70, Color::white());
        hud.highScoreText =
            &ui::label(ui::element("Best", root, {0.5f, 1}, {0, -300}, {800, 80}), "", 60, Color::white());
        hud.longPress = &ui::element("LongPressBadge", root, {0.5f, 1}, {0, -420}, {260, 90});
        hud.flickerPanel = &ui::stretched("Flash", root);
        hud.flickerPanel->setActive(false);
        hud.cover = &ui::stretched("Cover", root);
        ui::roundedPanel(*hud.cover, Color::white(), 0);
        hud.cover->setActive(false);
        hud.endPanel = &buildGameoverPanel(root, game).gameObject();
        game.canvas = &hud;
        game.GUICanvas = &GameObject::create("GUICanvas");
    }

    GameManager& game() const { return *GameManager::Instance; }
    GameoverPanel& panel() const { return *game().canvas->endPanel->getComponent<GameoverPanel>(); }
    Button& gemRevive() const { return *panel().doubleImage->getComponent<Button>(); }
    Button& videoRevive() const { return *panel().reviveImage->getComponent<Button>(); }
    // Counts scene loads: a new value means "Game3" was loaded afresh.
    static uint64_t loads() { return SceneManager::activeScene().loadNumber(); }
    static int balanceInFile() { return DataManager::Deserialize().currency; }

    // Arms with the play button and starts with the next touch, then lets go.
    void startRun() {
        game().playButton();
        h.input().pressAtFrame(h.frame() + 1, {270, 480});
        h.input().releaseAtFrame(h.frame() + 2);
        h.step(2);
    }
    // As an obstacle contact ends a run, then waits for the panel's reveal.
    void dieAndShowPanel() {
        game().balloon->die();
        game().gameOver();
        h.stepSeconds(CanvasScript::flashSeconds + CanvasScript::revealSeconds + 0.02);
    }
    // A click as the interface delivers it: only an interactable control runs its action.
    void click(Button& button) {
        button.pointerUp({}, true);
        // A scene load asked for by the click happens at the end of the first frame; the new
        // scene starts in the second.
        h.step(2);
    }
};

} // namespace updraft::test
