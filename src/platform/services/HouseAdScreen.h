#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/services/AdService.h"
#include "platform/services/HouseAdCreatives.h"

#include <functional>
#include <string>

namespace updraft {

class Button;
class Canvas;
class GameObject;
class Image;
class Text;
struct HouseAdSettings;

// One house ad on screen: a full-screen canvas above every other, with the ad's piece, its
// countdown and its close control. Runs on real time (whatever the game's time scale) unless
// paused. Closing destroys it.
//
// Interstitial: the close control appears after interstitialCloseAfterSeconds; its button is a
// click. Rewarded video: a countdown of rewardedSeconds; the close control appears after
// rewardedCloseAfterSeconds; reaching the end earns the reward (once) and shows the end card.
class HouseAdScreen : public Component {
public:
    // Canvas order of house ads: above any interface of the game.
    static constexpr int sortingOrder = 30000;

    // Builds the ad under `holder`, with `texts` in the player's language, and returns its screen.
    static HouseAdScreen& open(GameObject& holder, AdFormat format, const HouseAdSettings& settings,
                               HouseAdTexts texts = {});

    // Raised once each, on the main thread, from the step that caused them.
    std::function<void()> onClicked;
    std::function<void()> onRewardEarned;
    std::function<void(bool rewardEarned)> onClosed;

    AdFormat format() const { return adFormat; }
    // Real seconds the ad has played (it stands still while paused).
    double secondsShown() const { return shownSeconds; }
    // Whole seconds left on the countdown shown (the rewarded video's length, the interstitial's
    // wait for its close control); 0 once over.
    int countdownShown() const;
    bool isClosable() const;
    bool hasEarnedReward() const { return rewardEarned; }
    void setPaused(bool value) { paused = value; }
    bool isPaused() const { return paused; }
    // Where a tap hits the close control and the ad's button (screen pixels, lower-left origin).
    Vec2 closeControlPosition() const;
    Vec2 actionButtonPosition() const;

    // The close control's and the ad's button's actions (a tap on them does the same). A close
    // before the control has appeared is refused.
    bool close();
    void click();

    void update() override;

private:
    void build(const HouseAdSettings& settings);
    void refresh();
    void fitScreen();
    double countdownSeconds() const;

    AdFormat adFormat = AdFormat::Interstitial;
    double lengthSeconds = 0;
    double closeAfterSeconds = 0;
    double shownSeconds = 0;
    bool paused = false;
    bool rewardEarned = false;
    bool closed = false;

    Canvas* canvas = nullptr;
    HouseAdParts parts;
    HouseAdTexts words;
};

} // namespace updraft
