#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace updraft {

class AdCallbackQueue;
class Engine;

// The two kinds of full-screen ad the game shows.
enum class AdFormat { Interstitial, RewardedVideo };

// The closed ad's type as the close callback names it: "INTERSTITIAL" or "REWARD_AD".
std::string_view adTypeText(AdFormat format);

// The words of the texts an ad service draws on its own screens: the game's text for `tag` in the
// player's language, or `english` when the game has none.
using AdTextSource = std::function<std::string(std::string_view tag, std::string_view english)>;

// What a rewarded video paid, as its validation reports it.
struct AdReward {
    double amount = 0;
    std::string name;
    std::string tag;
    bool isValid = false;
    std::string customJson;
};

// The callbacks of an ad-mediation service. Every one arrives on the main thread at the start
// of a frame (after input, before any component's update), in the order the events happened;
// never from inside a call into the service. A listener added or removed during a delivery takes
// effect from the next callback on.
class AdServiceListener {
public:
    virtual ~AdServiceListener() = default;
    // Answers initialise(): the service can load ads now / it cannot (initialise again to retry).
    virtual void onConfigurationLoaded() {}
    virtual void onConfigurationFailed(const std::string& error) {}
    // Answers a load: the placement has an ad ready / it has none (no fill, not configured...).
    virtual void onAdLoaded(AdFormat format, const std::string& placement) {}
    virtual void onAdFailedToLoad(AdFormat format, const std::string& placement, const std::string& error) {}
    // Answers a show: the ad is on screen / it could not be shown (nothing else follows).
    virtual void onAdShown(AdFormat format, const std::string& placement) {}
    virtual void onAdFailedToShow(AdFormat format, const std::string& placement, const std::string& error) {}
    virtual void onAdClicked(AdFormat format, const std::string& placement) {}
    // A rewarded video was watched to its end (isValid) before it closes; never for one closed early.
    virtual void onRewardValidated(const std::string& placement, const AdReward& reward) {}
    // The ad left the screen; the last callback of every shown ad. `type` is adTypeText(format).
    virtual void onAdClosed(AdFormat format, const std::string& placement, const std::string& type) {}
};

// An ad-mediation service: interstitials and rewarded videos by placement ("video-interstitial",
// "rewarded-video"). Calls return at once and answer through the listeners' callbacks. A shown ad
// is used up: load the placement again for the next one. One ad is on screen at a time.
//
// Order of the callbacks for one ad: loaded (or failedToLoad); then, once shown, shown (or
// failedToShow, and nothing more); clicked, any number of times; for a rewarded video watched to
// its end rewardValidated; closed last.
//
// The service lives on the engine's main thread; it must be made after the engine and destroyed
// before it (or never used again once the engine is gone).
class AdService {
public:
    explicit AdService(Engine& engine);
    virtual ~AdService();
    AdService(const AdService&) = delete;
    AdService& operator=(const AdService&) = delete;

    void addListener(AdServiceListener& listener);
    void removeListener(AdServiceListener& listener);

    // Where the texts of the service's own screens come from (the engine holds no language of
    // its own): asked whenever an ad is put on screen. Without one they are in English.
    void setTextSource(AdTextSource source) { texts = std::move(source); }
    const AdTextSource& textSource() const { return texts; }

    // Starts the service and loads its configuration; answers onConfigurationLoaded or
    // onConfigurationFailed. Loads before the configuration has loaded fail.
    virtual void initialise() = 0;
    virtual void loadInterstitial(const std::string& placement) = 0;
    virtual bool isInterstitialReady(const std::string& placement) const = 0;
    virtual void showInterstitial(const std::string& placement) = 0;
    virtual void loadRewardedVideo(const std::string& placement) = 0;
    virtual bool isRewardedVideoReady(const std::string& placement) const = 0;
    // Shown without a user identifier (the reward is validated on the device).
    virtual void showRewardedVideo(const std::string& placement) = 0;
    // The application went to the background (true) or came back: an ad on screen stands still.
    virtual void setPaused(bool paused) = 0;
    // An ad is on screen now.
    virtual bool isShowing() const = 0;

protected:
    // Called at the start of every frame, before that frame's callbacks are delivered, with the
    // real seconds the frame advanced: where a service moves its own work on.
    virtual void advance(double realSeconds) {}

    // Queue a callback for the next delivery (from any thread); implementations call these, never
    // the listeners.
    void postConfigurationLoaded();
    void postConfigurationFailed(std::string error);
    void postLoaded(AdFormat format, std::string placement);
    void postFailedToLoad(AdFormat format, std::string placement, std::string error);
    void postShown(AdFormat format, std::string placement);
    void postFailedToShow(AdFormat format, std::string placement, std::string error);
    void postClicked(AdFormat format, std::string placement);
    void postRewardValidated(std::string placement, AdReward reward);
    void postClosed(AdFormat format, std::string placement);

private:
    friend class AdCallbackQueue;
    std::shared_ptr<AdCallbackQueue> queue;
    AdTextSource texts;
};

} // namespace updraft
