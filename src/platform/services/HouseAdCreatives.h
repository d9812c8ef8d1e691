#pragma once

#include "platform/core/Math.h"
#include "platform/services/AdService.h"

#include <array>
#include <string>
#include <vector>

namespace updraft {

class Button;
class GameObject;
class Image;
class RectTransform;
class Text;
class Transform;

// A piece of a house ad that moves on its own: it drifts at a steady speed, wrapping round its
// parent's height, and bobs.
struct HouseAdDrifter {
    RectTransform* rect = nullptr;
    Vec2 start;
    float fallPerSecond = 0; // canvas units, downwards
    float bobAmplitude = 0;
    float bobPerSecond = 0; // full swings a second
    float phase = 0;
};

// Every text a player reads on the house ads, in English until a text source says otherwise.
struct HouseAdTexts {
    std::string adMark = "AD";
    std::string interstitialTitle = "Try the new\ncolour sets";
    std::array<std::string, 3> setNames{"Day", "Dusk", "Deep space"};
    std::string interstitialBody = "Recolour the whole sky, from sunrise to deep space.";
    std::string openStore = "Open the store";
    std::string interstitialFooter = "Updraft  \xC2\xB7  in the store now";
    std::string rewardedTitle = "Climb past\nthe stars";
    std::string rewardedBody = "New skins and trails every week";
    // "{seconds}" stands for the whole seconds left.
    std::string rewardCountdown = "Reward in {seconds} s";
    std::string rewardEarned = "Reward earned!";
    std::string thanks = "Thanks for watching.";
    std::string continueLabel = "Continue";
    std::string closeWarning = "Close now: no reward";

    // The texts in the words of `source` (the tags "ads.*"); English where it has none.
    static HouseAdTexts from(const AdTextSource& source);
    // The rewarded video's countdown with `seconds` in it.
    std::string countdown(int seconds) const;
};

// The parts of a built house ad that its screen drives. All live below the ad's canvas.
struct HouseAdParts {
    Button* closeButton = nullptr;      // the close control, shown once it may be used
    GameObject* closeWaiting = nullptr; // the ring counting down to the close control
    Image* closeRing = nullptr;
    Text* closeCountdown = nullptr;
    Button* actionButton = nullptr;  // the interstitial's call to action; the end card's continue
    Image* progressFill = nullptr;   // the rewarded video's progress bar
    Text* rewardCountdown = nullptr; // "Reward in 12 s"
    Image* rewardRing = nullptr;
    GameObject* closeWarning = nullptr; // beside the close control while closing forfeits the reward
    GameObject* rewardBadge = nullptr;
    GameObject* endCard = nullptr; // shown once the reward is earned
    std::vector<HouseAdDrifter> drifters;
};

// The game's own ads, built on an overlay canvas (1080 × 1920 reference; the canvas may be wider
// or taller, never smaller). Everything that takes the pointer blocks what is under it.
namespace houseads {

// A full-screen card for the colour sets in the store, with a call to action.
HouseAdParts buildInterstitial(Transform& canvas, const HouseAdTexts& texts);
// An animated climb through the clouds with the reward's countdown and a progress bar.
HouseAdParts buildRewardedVideo(Transform& canvas, const HouseAdTexts& texts);
// Moves the drifting pieces to where they are after `seconds` of play.
void animate(std::vector<HouseAdDrifter>& drifters, double seconds);

} // namespace houseads
} // namespace updraft
