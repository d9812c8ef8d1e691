#pragma once

#include "platform/core/Component.h"
#include "platform/services/AdService.h"

#include <memory>
#include <string>
#include <vector>

namespace updraft {

class HouseAdService;
class Scene;
class Text;

// "AdsDemo": the house ads on their own. The scene starts the desktop ad service, loads both
// placements and plays once through an interstitial and then a rewarded video (each closed a
// moment after it may be); its two buttons show them again. Every callback is listed on screen.
//
//   updraft --headless --scene AdsDemo --frames 150 --screenshot interstitial.png --size 1080x1920
//   frames 150: the interstitial, 260: its close control, 500: the rewarded video, 700: its close
//   control, 1290: its end card
void buildAdsDemo(Scene& scene);

// The demo's driver: owns the service, listens to it, runs the sequence above.
class AdsDemo : public Component, public AdServiceListener {
public:
    static constexpr const char* interstitialPlacement = "video-interstitial";
    static constexpr const char* rewardedPlacement = "rewarded-video";
    // How long the sequence leaves an ad up once it may be closed.
    double lingerSeconds = 1.5;

    Text* log = nullptr;

    void awake() override;
    void start() override;
    void onDestroy() override;
    void onApplicationPause(bool paused) override;

    void showInterstitial();
    void showRewardedVideo();

    void onConfigurationLoaded() override;
    void onConfigurationFailed(const std::string& error) override;
    void onAdLoaded(AdFormat format, const std::string& placement) override;
    void onAdFailedToLoad(AdFormat format, const std::string& placement, const std::string& error) override;
    void onAdShown(AdFormat format, const std::string& placement) override;
    void onAdFailedToShow(AdFormat format, const std::string& placement, const std::string& error) override;
    void onAdClicked(AdFormat format, const std::string& placement) override;
    void onRewardValidated(const std::string& placement, const AdReward& reward) override;
    void onAdClosed(AdFormat format, const std::string& placement, const std::string& type) override;

private:
    Routine playThrough();
    Routine closeWhenLingered();
    void note(std::string line);

    std::unique_ptr<HouseAdService> ads;
    std::vector<std::string> lines;
    int rewards = 0;
};

} // namespace updraft
