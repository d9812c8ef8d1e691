#pragma once

#include "platform/core/Singleton.h"
#include "platform/services/AdService.h"

#include <functional>
#include <string>

namespace updraft {

// The game's one doorway to interstitial and rewarded videos by placement ("video-interstitial",
// "rewarded-video"), over the ad service of the services registry. It keeps one ad of each kind
// loaded, silences the game while an ad is on screen, and runs the caller's action once a
// rewarded video has earned its reward and closed. Made at boot with the other persistent
// objects; survives scene loads.
class AdNetworkManager : public PersistentSingleton<AdNetworkManager>, private AdServiceListener {
public:
    // What to run when the next rewarded video has earned its reward; kept until it has run
    // once or is replaced.
    std::function<void()> rewardedVideoAction;
    // The ad service has loaded its configuration; stays true for the process's life.
    bool isReady = false;
    // The rewarded video on screen has been validated as earned.
    bool watchedRewardVideo = false;

    // The one adapter, made with the other persistent objects before the first scene; asking
    // for it before then is a fault of the caller (std::logic_error).
    static AdNetworkManager& instance();

    void awake() override;
    void start() override;
    void onEnable() override;
    void onDisable() override;
    void onApplicationPause(bool paused) override;

    void init();
    void requestVideo(const std::string& adName);
    bool isVideoReady(const std::string& adName);
    // Shows an interstitial, if one is ready.
    void showVideo(const std::string& adName);
    void requestRewardedVideo(const std::string& adName);
    bool isRewardedVideoReady(const std::string& adName);
    // Shows a rewarded video; true when it was shown.
    bool showRewardedVideo(const std::string& adName);
    void setRewardedVideoAction(std::function<void()> action);

    // The service's callbacks that carry the rules: a validated reward, and a closed ad by its
    // type text ("INTERSTITIAL", "VIDEO", "REWARD_AD"...).
    void OnRewardVideoValidated(const AdReward& videoReward);
    void OnAdClosed(const std::string& type);

    // Gives an ad service the game's texts for its own screens, in the scene's language.
    static void giveTexts(AdService& ads);

private:
    void onConfigurationLoaded() override;
    void onConfigurationFailed(const std::string& error) override;
    void onRewardValidated(const std::string& placement, const AdReward& reward) override;
    void onAdClosed(AdFormat format, const std::string& placement, const std::string& type) override;

    AdService& service();
    bool listening = false;
};

} // namespace updraft
