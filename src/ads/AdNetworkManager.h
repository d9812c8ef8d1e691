#pragma once

#include "platform/core/Singleton.h"

#include <functional>
#include <string>

namespace updraft {

// The game's doorway to interstitial and rewarded videos by placement ("video-interstitial",
// "rewarded-video"). Until an ad service is wired in, no ad is ever ready: interstitials are
// skipped and the video revive is never offered. A subclass put in its place (tests, a real
// service) answers otherwise. Survives scene loads.
class AdNetworkManager : public PersistentSingleton<AdNetworkManager> {
public:
    // What to run when the next rewarded video has earned its reward; kept until it has run
    // once or is replaced.
    std::function<void()> rewardedVideoAction;
    // The ad service has loaded its configuration.
    bool isReady = false;

    // The one adapter, made with the other persistent objects before the first scene; asking
    // for it before then is a fault of the caller (std::logic_error).
    static AdNetworkManager& instance();

    void awake() override;

    virtual bool isVideoReady(const std::string& adName);
    // Shows an interstitial, if one is ready.
    virtual void showVideo(const std::string& adName);
    virtual bool isRewardedVideoReady(const std::string& adName);
    // Shows a rewarded video; true when it was shown.
    virtual bool showRewardedVideo(const std::string& adName);
    void setRewardedVideoAction(std::function<void()> action);
};

} // namespace updraft
