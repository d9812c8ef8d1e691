/*
 * Conducts a run from the frozen menu to the score. start restores saved or revived values and
 * stops time; playButton arms the run, and update starts it at the first held touch. While the run
 * is on, update turns each new greatest height of the balloon into score and gems, which addScore
 * and addGem pass on to the display. Losing the player's attention freezes the run until a touch
 * resumes it. The level getters feed the balloon its speeds and glow sizes, and the device's
 * preferences carry the best score, the multiplier and the restart flag across scene loads.
 */
#include "GameManager.h"

#include "crosspromo/TarvoCrossPromo.h"

#include "backend/GameService.h"
#include "boot/VeloraGame.h"
#include "course/ColorPalette.h"
#include "course/PartsManager.h"
#include "menu/MenuExit.h"
#include "menu/UiManager.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/ScreenAwake.h"
#include "platform/core/Time.h"
#include "platform/io/Preferences.h"
#include "platform/render/Animator.h"
#include "platform/render/Camera.h"
#include "platform/ui/RectTransform.h"
#include "player/CurrencyManager.h"
#include "player/DataManager.h"
#include "rewards/MissionManager.h"
#include "run/AchievementManager.h"
#include "run/Balloon.h"
#include "run/CalendarDate.h"
#include "run/CameraMovement.h"
#include "run/CanvasScript.h"
#include "run/SoundManager.h"

#include <algorithm>
#include <cmath>

namespace updraft {

namespace {

// Null when there is no parts manager or the index is outside its list, which the getters below
// turn into 0. The pointer leads into the manager's own vector, so use it at once rather than keep
// it.
const Level* currentLevelOf(const GameManager& game) {
    if (!game.partsManager) return nullptr;
    const auto& levels = game.partsManager->levels;
    if (game.currentLevel < 0 || static_cast<size_t>(game.currentLevel) >= levels.size()) return nullptr;
    return &levels[static_cast<size_t>(game.currentLevel)];
}

void setActive(GameObject* object, bool active) {
    if (object) object->setActive(active);
}

} // namespace

void GameManager::start() {
    Preferences& prefs = Preferences::device();
    // The key's presence alone turns vibration off, whatever value it holds.
    if (prefs.hasKey("NoVibrate")) vibrate = false;
    if (prefs.hasKey("multiplier")) multiplier = prefs.getFloat("multiplier");
    // A revived run takes its score, gems and level from the statics that outlive the scene, and
    // firstLevel is then ignored.
    if (VeloraGame::revive) {
        score = VeloraGame::revivedScore;
        gems = VeloraGame::revivedGems;
        currentLevel = VeloraGame::level;
    } else if (firstLevel > 0 && partsManager && partsManager->levelDesignInfo) {
        const auto levelCount = static_cast<int32_t>(partsManager->levelDesignInfo->levels.size());
        // A firstLevel of 9 with 5 levels gives 4. The inner max keeps the upper bound at 0 for an
        // empty list, since std::clamp needs bounds in order.
        currentLevel = std::clamp(firstLevel, 0, std::max(0, levelCount - 1));
    }
    // The wrap limits follow the view, so the camera takes its size for the screen first.
    if (cameraScript) cameraScript->fitToScreen();
    if (Camera* camera = Camera::main()) {
        // Both limits lie 8 units outside the view: a view from -3 to 3 gives -11 and 11.
        limitXLeft = camera->viewportToWorldPoint({0, 0, 0}).x - 8;
        limitXRight = camera->viewportToWorldPoint({1, 0, 0}).x + 8;
    }
    // The world stands still behind the menu until startGame sets the scale to 1.
    Time::setTimeScale(0);
    time = 0;
    if (SoundManager::Instance) SoundManager::Instance->playMenuBackground();
    // Measuring starts from the balloon's resting place, so its height in the scene earns nothing.
    if (balloon) highestPosition = balloon->transform().position().y;
    // Comes after the revived values are loaded, so a revived score is weighed against the best
    // one here.
    highScoreData();
    if (missions) missions->getSaveInfo();
    // Adding 0 changes no total but puts the restored score and gems on the display.
    addScore(0);
    addGem(0);
    // The flag is cleared before it is acted on, so it skips the menu for one load only.
    if (prefs.getInt("restart") == 1) {
        prefs.setInt("restart", 0);
        reviveStartGame();
    }
}

void GameManager::update() {
    if (awayPaused) {
        // The touch that resumes is only that: the cover takes it from the controls under it.
        if (Input::interfacePointerDown()) resumeFromAway();
        return;
    }
    // startGame clears play, so a finger that stays down starts the run once.
    if (play && Input::pointerHeld()) startGame();
    // A continued (revived) run adds no play time.
    if (playing && Time::timeScale() == 1 && !VeloraGame::revive) time += static_cast<float>(Time::deltaTime());

    if (shockwave) {
        if (Camera* camera = Camera::main()) {
            Vec2 pointer = Input::pointerPosition();
            Vec3 world = camera->screenToWorldPoint({pointer.x, pointer.y, 0});
            Vec3 p = shockwave->transform().position();
            shockwave->transform().setPosition({world.x, world.y, p.z});
        }
    }

    // A dead balloon earns nothing, even if its body still moves.
    if (!balloon || !playing || balloon->dead) return;
    float height = balloon->transform().position().y;
    if (height <= highestPosition) return;
    // Any rise, however small, scores at least one point.
    float rise = std::ceil(height - highestPosition);
    addScore(rise);
    gemsCounter += rise;
    // Pays once however far the rise went past the threshold. A daily multiplier of 1.5 with a
    // long-press multiplier of 2 pays 3 gems.
    if (gemsCounter >= riseForGems) {
        float pressed = achievements ? static_cast<float>(achievements->pressedScoreMultiplier) : 1.0f;
        addGem(multiplier * pressed);
        gemsCounter = 0; // the excess is dropped
    }
    // The true height is kept, not the rounded one, so each frame's rise is rounded up separately:
    // from 10, a frame at 10.2 and one at 10.4 score a point each.
    highestPosition = height;
}

void GameManager::onApplicationFocus(bool focused) {
    if (!focused) pauseAway();
}

void GameManager::onApplicationPause(bool paused) {
    if (paused) pauseAway();
}

// Losing focus and being paused can both arrive for one interruption. The test of awayPaused lets
// only the first through; a second would save the frozen scale of 0, and resuming would leave the
// world stopped.
void GameManager::pauseAway() {
    if (!playing || awayPaused) return;
    awayPaused = true;
    timeScaleBeforePause = Time::timeScale();
    Time::setTimeScale(0);
    setActive(pausedCover, true);
    logLine("run paused: the game lost the player");
}

// Called from update on a touch; regaining focus does not resume the run by itself. The saved
// scale is restored rather than 1, so a world already frozen by the balloon's end step stays
// frozen.
void GameManager::resumeFromAway() {
    awayPaused = false;
    Time::setTimeScale(timeScaleBeforePause);
    setActive(pausedCover, false);
    logLine("run resumed");
}

void GameManager::addScore(float value) {
    score += value;
    if (canvas) canvas->setScore(static_cast<int32_t>(std::ceil(score)));
    if (colorPalette) colorPalette->worldColorChange(value);
}

void GameManager::addGem(float value) {
    gems += value;
    if (canvas) canvas->setGems(static_cast<int32_t>(std::floor(gems)));
}

void GameManager::addRow() {
    ++rowCount;
    if (missions) missions->addRow();
}

// This getter and the three after it look the level up at each call, so a change of currentLevel
// takes effect at once. They answer 0 without a level, which leaves the balloon without lift and
// its glows without growth.
float GameManager::getBalloonSpeed() const {
    const Level* level = currentLevelOf(*this);
    return level ? level->balloonSpeed : 0;
}
float GameManager::getGlowSpeed() const {
    const Level* level = currentLevelOf(*this);
    return level ? level->glowSpeed : 0;
}
float GameManager::getBalloonMaxVelocity() const {
    const Level* level = currentLevelOf(*this);
    return level ? level->maxVelocity : 0;
}
float GameManager::getGlowMaxSize() const {
    const Level* level = currentLevelOf(*this);
    return level ? level->maxGlowSize : 0;
}

// Submits the current score if there is one, then brings the best score on the device up to date
// and shows it. The second part runs with or without an account.
void GameManager::highScoreData() {
    // Without an account's token the backend can only refuse the score, and every refusal
    // counts against the device's address; the best score stays on the device either way.
    bool hasAccount = !Preferences::device().getString("playerToken").empty();
    if (score > 0 && !hasAccount) logLine("score not submitted: no player token yet");
    if (score > 0 && hasAccount) {
        // The best score is kept on the device whatever the backend answers; one that cannot
        // reach the server is sent again once it can.
        auto value = static_cast<int64_t>(std::ceil(score));
        // The game object is preferred because it outlives the failure of one request; without it
        // the score is sent directly.
        if (VeloraGame::Instance) {
            VeloraGame::Instance->submitScore(value);
        } else if (LoadingItemPtr request = GameService::submitScore("single", std::to_string(value), {}, {})) {
            request->stoppable = false; // leaving the scene must not cancel the submission
        }
    }
    // The store writes itself to disk on every change, so no separate save follows.
    Preferences& prefs = Preferences::device();
    if (!prefs.hasKey("score")) prefs.setFloat("score", 0.0f);
    highScore = prefs.getFloat("score");
    // The best is stored rounded up, as the submitted value is: 152.4 becomes 153, and a later
    // 152.9 does not replace it.
    if (highScore < score) {
        highScore = std::ceil(score);
        prefs.setFloat("score", highScore);
    }
    if (canvas) canvas->setHighscore(highScore);
}

// Called from startGame, so it counts runs begun, not runs finished.
void GameManager::setNumberOfGamesPlayed() {
    Preferences& prefs = Preferences::device();
    int n = prefs.hasKey("numberOfGamesPlayed") ? prefs.getInt("numberOfGamesPlayed") + 1 : 1;
    prefs.setInt("numberOfGamesPlayed", n);
}

// Asking changes the answer: the date is written back and sent on, so call it once and keep the
// result. A missing or unreadable date reads as -1/-1/-1, which equals no real day and so counts
// as a new one.
bool GameManager::checkIfSameDay() {
    CalendarDate today = CalendarDate::today();
    PlayerData data = DataManager::Deserialize();
    CalendarDate stored = parseCalendarDate(data.dailyRewardDate ? &*data.dailyRewardDate : nullptr);
    logLine("daily check: stored \"" + data.dailyRewardDate.value_or("") + "\", read as " + stored.text() + ", today " +
            today.text());
    // Compared before the stored date is overwritten below; the other way round it would hold
    // every time.
    bool same = stored == today;
    // Today is stored whatever the answer, so only the first check of a day answers false.
    data.dailyRewardDate = today.text();
    DataManager::Serialize(data);
    if (VeloraGame::Instance) VeloraGame::Instance->saveProgressToServer();
    return same;
}

// The coins go to the player's balance, while prize becomes the factor on gems earned in runs. It
// is saved as well, so start finds it after a scene load. Without a currency manager only the
// multiplier is granted.
void GameManager::getDailyReward(int32_t coins, float prize) {
    if (CurrencyManager* currency = CurrencyManager::Instance) {
        currency->setGems(currency->getGems() + coins);
        if (UiManager::Instance) UiManager::Instance->setCoinText(currency->getGems());
    }
    multiplier = prize;
    Preferences& prefs = Preferences::device();
    prefs.setFloat("multiplier", prize);
}

void GameManager::hideLongPress() {
    if (canvas) setActive(canvas->longPress, false);
}

void GameManager::showDrawer() {
    drawerShown = true;
    if (TarvoCrossPromo* promo = TarvoCrossPromo::Instance) promo->ShowSingleGame(0.1f, {-450, -100}, 10);
}

void GameManager::hideDrawer() {
    drawerShown = false;
    if (TarvoCrossPromo* promo = TarvoCrossPromo::Instance) promo->HideSingleGame(0.1f);
}

// Raises the panel's lower edge in proportion to the screen's width over its height: 1080 by 1920
// gives 486000 / 1920 = 253 in whole numbers, then about 337.3. The height is kept at 1 or more
// against a division by zero.
void GameManager::expendView() {
    if (!buttonsPanel) return;
    Vec2 screen = Input::screenSize();
    int width = static_cast<int>(screen.x);
    int height = std::max(1, static_cast<int>(screen.y));
    // Integer division first, as the menu's layout was tuned with it.
    float lift = static_cast<float>(width * 450 / height) / 0.75f;
    buttonsPanel->setOffsetMin({buttonsPanel->offsetMin().x, lift});
}

void GameManager::shrinkView() {
    if (buttonsPanel) buttonsPanel->setOffsetMin({buttonsPanel->offsetMin().x, 0});
}

void GameManager::animateCircles() {
    for (Animator* circle : {circle1, circle2})
        if (circle) circle->setTrigger("Activate");
}

// Only arms the run: time stays frozen, with the arrows showing, until update sees a finger down
// and calls startGame.
void GameManager::playButton() {
    play = true;
    if (playing) return;
    setActive(tutorialArrows, true);
    if (menuExit) menuExit->leave();
}

void GameManager::showBalloon() {
    Time::setTimeScale(0);
    if (balloon) balloon->gameObject().setActive(true);
}

// Clears the restart flag first, so that a run scene loaded this way opens on its menu instead of
// going straight into play.
void GameManager::loadScene(const std::string& name) {
    Preferences& prefs = Preferences::device();
    prefs.setInt("restart", 0);
    SceneManager::loadScene(name);
}

void GameManager::back() { loadScene("Game3"); }
void GameManager::home() { loadScene("Game3"); }
void GameManager::profile() { loadScene("Profile"); }
void GameManager::leaderboard() { loadScene("Leaderboard"); }

void GameManager::startGame() {
    logLine("Start Game");
    ScreenAwake::keep(true);
    if (cameraScript) cameraScript->startGame();
    if (TarvoCrossPromo* promo = TarvoCrossPromo::Instance) promo->HideSingleGame(0.01f);
    setActive(tutorialArrows, false);
    if (SoundManager* sound = SoundManager::Instance) {
        sound->playMenuSound();
        sound->playInGameBackground();
    }
    if (canvas) {
        canvas->gameObject().setActive(true);
        canvas->setCoinsMultiplier(multiplier);
    }
    setActive(GUICanvas, false);
    if (canvas) canvas->startGame();
    // Lifts the freeze set in start; update counts play time only while the scale is exactly 1.
    Time::setTimeScale(1);
    setNumberOfGamesPlayed();
    if (balloon) balloon->animateBalloon();
    // Opens the gate that Balloon::update, the scoring and pauseAway all test.
    playing = true;
    play = false;
    hideDrawer();
}

} // namespace updraft
