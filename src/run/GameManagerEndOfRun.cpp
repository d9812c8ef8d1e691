// The end of a run: game over, the gem and video revives, restart and the interstitial pacing.

#include "GameManager.h"
#include "crosspromo/TarvoCrossPromo.h"

#include "ads/AdNetworkManager.h"
#include "analytics/MyAnalyticsManager.h"
#include "boot/VeloraGame.h"
#include "course/ColorPalette.h"
#include "menu/InitGameCanvas.h"
#include "platform/audio/Vibration.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/ScreenAwake.h"
#include "platform/core/Time.h"
#include "platform/io/NrbfModel.h"
#include "platform/io/Preferences.h"
#include "player/CurrencyManager.h"
#include "player/DataManager.h"
#include "rewards/MissionManager.h"
#include "run/Balloon.h"
#include "run/CameraMovement.h"
#include "run/CanvasScript.h"
#include "run/GameoverPanel.h"
#include "run/SoundManager.h"

#include <cmath>
#include <exception>
#include <stdexcept>
#include <string>

namespace updraft {

namespace {

constexpr const char* interstitialPlacement = "video-interstitial";
constexpr const char* rewardedPlacement = "rewarded-video";

// The gem balance, made at boot with the other persistent objects.
CurrencyManager& gemBalance() {
    if (!CurrencyManager::Instance) throw std::logic_error("the gem balance is made at boot, before any scene");
    return *CurrencyManager::Instance;
}

int32_t ceilToInt(float value) { return static_cast<int32_t>(std::ceil(value)); }

// The store writes itself to disk on every change.
void savedInt(const char* key, int value) { Preferences::device().setInt(key, value); }

} // namespace

void GameManager::gameOver() {
    ScreenAwake::keep(false); // the panel waits for a touch; the screen may dim as it likes
    if (vibrate) Vibration::vibrate();
    Preferences& prefs = Preferences::device();
    savedInt("rowCount", prefs.hasKey("rowCount") ? prefs.getInt("rowCount") + rowCount : rowCount);
    if (missions) missions->saveRowCount();
    hideLongPress();

    // A continued run's gems include those restored from before the revive, which the first
    // game over has credited already: only what the continued run added is credited now.
    bonusGems = ceilToInt(gems);
    if (VeloraGame::revive) bonusGems -= ceilToInt(VeloraGame::revivedGems);
    // The panel shows the run whatever happens to the balance: its values come from the run,
    // and a data file that cannot be read or written only costs the gem revive.
    bool canAffordRevive = false;
    auto notCredited = [this](const std::exception& error) {
        logLine("game over: the run's " + std::to_string(bonusGems) + " gems could not be credited: " + error.what());
    };
    try {
        CurrencyManager& balance = gemBalance();
        balance.setGems(balance.getGems() + bonusGems);
        canAffordRevive = GameoverPanel::canAffordRevive(balance.getGems(), reviveCost);
    } catch (const DataFileError& error) {
        notCredited(error);
    } catch (const nrbf::FormatError& error) {
        notCredited(error);
    }

    if (SoundManager::Instance) SoundManager::Instance->playMenuBackground();
    if (canvas && canvas->endPanel)
        if (auto* panel = canvas->endPanel->getComponent<GameoverPanel>())
            panel->setInfo(ceilToInt(score), bonusGems, VeloraGame::revive, canAffordRevive);
    if (canvas) canvas->gameOver(colorPalette ? colorPalette->getForgroundColor() : Color::white());
    logLine("game over: score " + std::to_string(ceilToInt(score)) + ", " + std::to_string(bonusGems) + " gems");
    VeloraGame::revive = false; // a run is revived once
    highScoreData();
    if (MyAnalyticsManager::Instance) MyAnalyticsManager::Instance->sendAnalytics(true);
}

void GameManager::reviveStartGame() {
    logLine("Revive Start Game");
    ScreenAwake::keep(true);
    // The deferred menu set-up runs at the end of this frame: no menu, no daily check.
    if (initCanvas) initCanvas->execute = false;
    if (cameraScript) cameraScript->startGame();
    if (SoundManager* sound = SoundManager::Instance) {
        sound->playMenuSound();
        sound->playInGameBackground();
    }
    if (GUICanvas) GUICanvas->setActive(false);
    if (canvas) {
        canvas->gameObject().setActive(true);
        canvas->startGame();
    }
    setNumberOfGamesPlayed();
    if (balloon) balloon->animateBalloon();
    playing = true;
    play = false;
    Time::setTimeScale(1);
}

void GameManager::revive() {
    if (TarvoCrossPromo* promo = TarvoCrossPromo::Instance) promo->HideSingleGame(0.1f);
    VeloraGame::revivedScore = score;
    VeloraGame::revivedGems = gems;
    VeloraGame::revive = true;
    VeloraGame::level = currentLevel;
    savedInt("restart", 1);
    savedInt("adCount", 1);
    SceneManager::loadScene("Game3");
}

void GameManager::restart() {
    if (TarvoCrossPromo* promo = TarvoCrossPromo::Instance) promo->HideSingleGame(0.1f);
    adControl();
    logLine("clicked restart");
    // "restart" stays 0, so the scene opens in the menu.
    SceneManager::loadScene("Game3");
}

bool GameManager::adControl() {
    VeloraGame& app = VeloraGame::instance();
    app.inGameTime += time;
    Preferences& prefs = Preferences::device();
    if (!prefs.hasKey("adCount")) savedInt("adCount", 1);
    int c = prefs.getInt("adCount");
    bool dueByCount = app.showAds >= 1 && c >= app.showAds;
    bool dueByTime = app.show_ads_time_seconds >= 1 && app.inGameTime >= static_cast<float>(app.show_ads_time_seconds);
    if (!dueByCount && !dueByTime) {
        savedInt("adCount", c + 1);
        return false;
    }
    AdNetworkManager& ads = AdNetworkManager::instance();
    if (!ads.isReady || !ads.isVideoReady(interstitialPlacement)) {
        // The count and the play time stay, so the next restart tries again.
        logLine("Advertisement not ready");
        return false;
    }
    app.inGameTime = 0;
    ads.showVideo(interstitialPlacement);
    savedInt("adCount", 1);
    return true;
}

void GameManager::playReviveAd() {
    logLine("revive");
    AdNetworkManager& ads = AdNetworkManager::instance();
    // Run later, when the video closes after its reward: the controller of that moment revives.
    ads.setRewardedVideoAction([] {
        if (GameManager::Instance) GameManager::Instance->revive();
    });
    ads.showRewardedVideo(rewardedPlacement);
}

void GameManager::playDoubleCoinAd() {
    logLine("double coins");
    CurrencyManager& balance = gemBalance();
    balance.setGems(balance.getGems() - reviveCost);
    revive();
}

} // namespace updraft
