#pragma once

#include "platform/core/Component.h"

#include <cstdint>

namespace updraft {

class CanvasGroup;
class GameManager;
class GameObject;
class Image;
class Text;
class Transform;

// The game-over panel: the final score, the gems this game over credited, and two ways to
// continue the same run, each open for a few seconds of real time: pay gems, or watch a
// rewarded video. An offer that has lapsed, or was unavailable in any frame, stays off for
// this panel.
class GameoverPanel : public Component {
public:
    // The countdown bars are full at these many seconds left, the offers' usual lengths.
    static constexpr float gemOfferSeconds = 3;
    static constexpr float videoOfferSeconds = 2;
    static constexpr float lapsedOfferAlpha = 0.5f; // an offer that is off for this panel

    Image* reviveTimerBar = nullptr;   // countdown of the video revive
    Image* doubleTimerBar = nullptr;   // countdown of the gem revive
    GameObject* doubleImage = nullptr; // the gem revive's button
    GameObject* reviveImage = nullptr; // the video revive's button
    Text* scoreText = nullptr;
    Text* coinsText = nullptr;
    Text* revivePriceText = nullptr;
    bool revived = false;   // this run has already been revived once
    bool canAfford = false; // the balance pays for the revive
    CanvasGroup* reviveContainer = nullptr;
    CanvasGroup* doubleCoinsContainer = nullptr;
    float doubleCoinTime = gemOfferSeconds; // scene: seconds left on the gem revive offer
    float reviveTime = videoOfferSeconds;   // scene: seconds left on the video revive offer

    // Whether a gem balance pays for a revive at this price: a balance equal to the price
    // does, as it buys a store item of that price.
    static bool canAffordRevive(int64_t balance, int64_t price) { return balance >= price; }
    // Fills the panel; called by the game over before the panel is shown.
    void setInfo(int32_t score, int32_t coins, bool revive, bool canAfford);
    // Counts both offers down in real time: the game is frozen by now.
    void update() override;
};

// Builds the panel under the heads-up display's root, hidden, with its controls bound to
// `game`: the gem revive, the video revive, restart and home.
GameoverPanel& buildGameoverPanel(Transform& hudRoot, GameManager& game);

} // namespace updraft
