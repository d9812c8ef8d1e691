#pragma once

#include "platform/core/Component.h"

#include <cstdint>
#include <string>
#include <vector>

namespace updraft {

class CanvasGroup;
class GameManager;
class GameObject;
class Image;
class Text;
class Transform;
class Button;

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

    // How an offer looks once it is off: its face and words turn to a quiet white ghost that
    // still reads at the half alpha of an offer that is off, its empty bar gives way to a line
    // that says why.
    struct OfferArt {
        Image* face = nullptr;
        Button* button = nullptr;
        std::vector<Text*> words;
        Text* gemIcon = nullptr; // the price's gem, drawn navy on the live offer
        GameObject* track = nullptr;
        Text* reason = nullptr;
        bool shownOff = false;
    };
    OfferArt doubleArt; // scene: the gem revive
    OfferArt reviveArt; // scene: the video revive
    // Scene: the best score after this run, and the ribbon of a run that made a new one.
    Text* bestText = nullptr;
    GameObject* newBestRibbon = nullptr;
    bool newBest = false; // this run beat the best score it started with

    // Whether a gem balance pays for a revive at this price: a balance equal to the price
    // does, as it buys a store item of that price.
    static bool canAffordRevive(int64_t balance, int64_t price) { return balance >= price; }
    // Fills the panel; called by the game over before the panel is shown.
    void setInfo(int32_t score, int32_t coins, bool revive, bool canAfford);
    // Counts both offers down in real time: the game is frozen by now.
    void update() override;

private:
    static void showOff(OfferArt& art, const std::string& why);
};

// Builds the panel under the heads-up display's root, hidden, with its controls bound to
// `game`: the gem revive, the video revive, restart and home.
GameoverPanel& buildGameoverPanel(Transform& hudRoot, GameManager& game);

} // namespace updraft
