#pragma once

#include "platform/core/Math.h"
#include "platform/core/Singleton.h"

#include <cstdint>
#include <string>

namespace updraft {

class Balloon;
class CameraMovement;
class CanvasScript;
class ColorPalette;
class Animator;
class GameObject;
class InitGameCanvas;
class MenuExit;
class MissionManager;
class PartsManager;
class RectTransform;
class ParticleSystem;
class achievementManager;

// The run controller of "Game3": holds the run's state, starts it when the player asks, turns
// the balloon's rise into score and gems, hands the balloon its per-level tuning and keeps the
// best score. One per load of the scene.
class GameManager : public SceneSingleton<GameManager> {
public:
    static constexpr float riseForGems = 200; // units of rise that pay one round of gems
    // The level a fresh run starts in: 0, or what --level asked for (a look at a level's
    // content); past the last level, the last. A continued run keeps its own level.
    static inline int32_t firstLevel = 0;

    // Scene references.
    PartsManager* partsManager = nullptr;
    achievementManager* achievements = nullptr;
    ColorPalette* colorPalette = nullptr;
    CanvasScript* canvas = nullptr;
    GameObject* GUICanvas = nullptr;
    GameObject* tutorialArrows = nullptr; // the prompt by the balloon while the run is armed
    MenuExit* menuExit = nullptr;         // takes the menu's controls away once armed
    InitGameCanvas* initCanvas = nullptr;
    RectTransform* buttonsPanel = nullptr;
    GameObject* shockwave = nullptr;
    GameObject* pausedCover = nullptr; // "PAUSED", over the run while it waits for a touch
    Balloon* balloon = nullptr;
    Animator* circle1 = nullptr;
    Animator* circle2 = nullptr;
    CameraMovement* cameraScript = nullptr;
    // The weekly mission ladder that the run's passed rows feed; none leaves the week alone.
    MissionManager* missions = nullptr;
    int32_t reviveCost = 100;

    // Run state.
    float highestPosition = 0;
    float score = 0;
    float gems = 0;
    float gemsCounter = 0;
    float highScore = 0;
    bool playing = false;
    bool play = false;
    bool vibrate = true;
    // The cross-promotion banner as the menu last asked for it.
    bool drawerShown = false;
    int32_t currentLevel = 0;
    float time = 0;
    int32_t rowCount = 0;
    float multiplier = 1;
    float limitXLeft = 0;
    float limitXRight = 0;
    int32_t bonusGems = 0;

    void start() override;
    void update() override;
    // A run (alive or on its game-over panel) pauses when the game loses the player: the
    // window loses focus or is minimised, the page is hidden. It resumes on the next touch,
    // not when the player comes back: they may not be looking yet.
    void onApplicationFocus(bool focused) override;
    void onApplicationPause(bool paused) override;
    // The run waits for a touch; the world and the game-over offers stand still meanwhile.
    bool pausedAway() const { return awayPaused; }

    void addScore(float value);
    void addGem(float value);
    void addRow();
    float getBalloonSpeed() const;
    float getGlowSpeed() const;
    float getBalloonMaxVelocity() const;
    float getGlowMaxSize() const;
    void highScoreData();
    void setNumberOfGamesPlayed();
    bool checkIfSameDay();
    void getDailyReward(int32_t coins, float multiplier);
    void hideLongPress();
    // The cross-promotion banner and the room the menu's buttons leave for it.
    void showDrawer();
    void hideDrawer();
    void expendView();
    void shrinkView();
    // Plays the main tab's circles ("Activate").
    void animateCircles();

    // Bound to controls.
    // Arms the run; the armed state shows until the touch that starts it: the prompt by the
    // balloon, the menu's controls gone.
    void playButton();
    void showBalloon();
    void back();
    void home();
    void profile();
    void leaderboard();

    void startGame();

    // The end of the run (GameManagerEndOfRun.cpp): game over, the two revives, restart and
    // the interstitial pacing.
    // Closes the run: statistics, the gems credited, the best score and the game-over panel.
    void gameOver();
    // Continues a revived run at once, without the menu; runs from start() after a revive.
    void reviveStartGame();
    // Carries the run across a reload of "Game3" and reloads it; also the rewarded video's action.
    void revive();
    // Reloads "Game3" into the menu, after the pacing has had its say.
    void restart();
    // The interstitial pacing; true when an interstitial was started.
    bool adControl();
    // Bound to the game-over panel's video and gem revive.
    void playReviveAd();
    void playDoubleCoinAd();

private:
    void loadScene(const std::string& name);
    void pauseAway();
    void resumeFromAway();

    bool awayPaused = false;
    double timeScaleBeforePause = 0;
};

} // namespace updraft
