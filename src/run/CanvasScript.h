#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

#include <cstdint>
#include <string>

namespace updraft {

class Animator;
class Button;
class GameObject;
class Text;

// The in-game heads-up display: score, gems, the daily multiplier, the best score before the
// run, the death flash and the timed reveal of the game-over panel. It shows what the run
// controller hands it and keeps no game state.
class CanvasScript : public Component {
public:
    static constexpr double flashSeconds = 0.075;
    static constexpr double revealSeconds = 0.25;
    // The camera's shake at death: seconds, strength (world units), vibrato, randomness (degrees).
    static constexpr float shakeSeconds = 0.4f;
    static constexpr float shakeStrength = 0.2f;
    static constexpr int shakeVibrato = 10;
    static constexpr float shakeRandomness = 90;
    static constexpr const char* gemsPulseTrigger = "Play"; // gemsAnimator's trigger of the pulse

    GameObject* menu = nullptr;
    GameObject* cover = nullptr;
    GameObject* endPanel = nullptr;
    GameObject* flickerPanel = nullptr;
    Animator* gemsAnimator = nullptr;
    Text* scoreText = nullptr;
    Text* coinsText = nullptr;
    Text* coinsMultiplierText = nullptr;
    Text* highScoreText = nullptr;
    Button* startButton = nullptr;
    Button* restartButton = nullptr;
    GameObject* longPress = nullptr;
    Text* longPressText = nullptr;

    void setScore(int32_t score);
    void setGems(int32_t coins);
    void setHighscore(float highscore);
    void setCoinsMultiplier(float multiplier);
    void startGame();
    void gameOver(Color coverColor);
    void animateGems();
    void startFlicker();
};

// A number as general numeric format prints it: whole values without decimals (153, 1.5).
std::string generalNumber(float value);

} // namespace updraft
