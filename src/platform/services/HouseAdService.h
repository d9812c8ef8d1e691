#pragma once

#include "platform/core/Object.h"
#include "platform/services/AdService.h"

#include <memory>
#include <string>
#include <vector>

namespace updraft {

class GameObject;
class HouseAdScreen;
class Settings;

// How the desktop's house ads behave. Times are seconds of real time.
struct HouseAdSettings {
    // False: every load finds no ad ("ads_available" 0).
    bool available = true;
    // Steps told to fail ("ads_fail": "config", "load", "show", comma separated).
    bool failConfiguration = false;
    bool failLoad = false;
    bool failShow = false;
    double configurationSeconds = 0.2;
    double loadSeconds = 0.5;
    // The interstitial's close control appears after this.
    double interstitialCloseAfterSeconds = 3;
    // A rewarded video runs this long; its close control appears after closeAfter (a close before
    // the end pays nothing).
    double rewardedSeconds = 15;
    double rewardedCloseAfterSeconds = 5;
    AdReward reward{1, "Reward", "house", true, "{}"};

    // From the "ads_available" and "ads_fail" settings; an unknown step in "ads_fail" is logged.
    static HouseAdSettings fromSettings(const Settings& settings);
};

// The desktop's ad service: the game's own ads, drawn in its window over every scene on an
// interface canvas of their own (an object that survives scene loads). Loads take a moment of
// real time; an ad on screen runs on real time, so it plays while the game's time scale is 0, and
// takes the pointer, so the game under it gets no touch.
class HouseAdService : public AdService {
public:
    HouseAdService(Engine& engine, HouseAdSettings settings);
    ~HouseAdService() override;

    void initialise() override;
    void loadInterstitial(const std::string& placement) override;
    bool isInterstitialReady(const std::string& placement) const override;
    void showInterstitial(const std::string& placement) override;
    void loadRewardedVideo(const std::string& placement) override;
    bool isRewardedVideoReady(const std::string& placement) const override;
    void showRewardedVideo(const std::string& placement) override;
    void setPaused(bool paused) override;
    bool isShowing() const override;

    const HouseAdSettings& settings() const { return options; }
    // The screen of the ad that is up, or null.
    HouseAdScreen* screen() const;

protected:
    // Moves loads on by a frame's real time.
    void advance(double realSeconds) override;

private:
    struct Request {
        enum class Kind { Configuration, Load } kind;
        AdFormat format = AdFormat::Interstitial;
        std::string placement;
        double secondsLeft = 0;
    };
    struct Slot {
        AdFormat format;
        std::string placement;
        bool operator==(const Slot&) const = default;
    };

    void load(AdFormat format, const std::string& placement);
    void show(AdFormat format, const std::string& placement);
    void finish(const Request& request);
    bool isReady(AdFormat format, const std::string& placement) const;
    GameObject& holder();
    void screenClosed();

    HouseAdSettings options;
    std::vector<Request> requests;
    std::vector<Slot> ready;
    Ref<GameObject> holderObject;
    Ref<HouseAdScreen> shown;
    Slot shownSlot{AdFormat::Interstitial, ""};
    bool showing = false; // from the show until its close has been posted
    bool configured = false;
    bool paused = false;
};

// The house ad service, with settings from the game's settings ("ads_available", "ads_fail").
std::unique_ptr<AdService> makeHouseAdService(Engine& engine);
std::unique_ptr<AdService> makeHouseAdService(Engine& engine, HouseAdSettings settings);

} // namespace updraft
