/*
 * Shows interstitial and rewarded videos through the ad service and runs the reward's action.
 * start asks the service to initialise; its configuration callback sets isReady and loads one ad
 * of each kind, and each show asks for the next one straight away. Showing sets the listener
 * volume to 0, and closing brings it back. A reward takes two callbacks: validation sets
 * watchedRewardVideo, and the close that follows runs the stored action if the flag is set.
 */
#include "AdNetworkManager.h"

#include "analytics/AnalyticsManager.h"
#include "localisation/LanguageManager.h"
#include "platform/audio/AudioListener.h"
#include "platform/core/Log.h"
#include "platform/services/Services.h"
#include "run/SoundManager.h"

#include <sstream>
#include <stdexcept>
#include <utility>

namespace updraft {

namespace {
constexpr const char* rewardedPlacement = "rewarded-video";

// Drops the event when there is no analytics manager, so ads work without one.
void report(CustomAnalyticsEvent event, const CustomAnalyticsParams& params) {
    if (AnalyticsManager::Instance) AnalyticsManager::Instance->sendEventAnalytics(event, params);
}

void reportRequest(const std::string& adName) {
    report(CustomAnalyticsEvent::ad_requested, {{CustomAnalyticsParameter::ad_placement, adName}});
}

// Two parameters make two logged events: ad_on_screen once with the type, then once with the
// placement, because the analytics manager logs one event per parameter.
void reportOnScreen(const char* type, const std::string& adName) {
    report(CustomAnalyticsEvent::ad_on_screen,
           {{CustomAnalyticsParameter::ad_type, type}, {CustomAnalyticsParameter::ad_placement, adName}});
}
} // namespace

AdNetworkManager& AdNetworkManager::instance() {
    if (!Instance) throw std::logic_error("AdNetworkManager is made at boot, before any scene; none exists");
    return *Instance;
}

AdService& AdNetworkManager::service() { return Services::current().ads(); }

void AdNetworkManager::giveTexts(AdService& ads) {
    // The scene's language at the moment an ad goes on screen (the menu may have changed it).
    ads.setTextSource(
        [](std::string_view tag, std::string_view english) { return LanguageManager::text(tag, english); });
}

void AdNetworkManager::awake() {
    if (!claimInstance()) return;
    giveTexts(service());
    watchedRewardVideo = false;
    isReady = false;
}

void AdNetworkManager::start() { init(); }

void AdNetworkManager::onEnable() {
    // Keeps a repeated call from adding this listener twice.
    if (listening) return;
    service().addListener(*this);
    listening = true;
}

void AdNetworkManager::onDisable() {
    if (!listening) return;
    // The registry may already be gone when the engine shuts down.
    if (Engine::exists()) service().removeListener(*this);
    listening = false;
}

void AdNetworkManager::onApplicationPause(bool paused) { service().setPaused(paused); }

void AdNetworkManager::init() { service().initialise(); }

void AdNetworkManager::onConfigurationLoaded() {
    isReady = true;
    requestVideo("video-interstitial");
    requestRewardedVideo(rewardedPlacement);
}

// Each failure report leads to one new attempt, with no limit.
void AdNetworkManager::onConfigurationFailed(const std::string&) { init(); }

void AdNetworkManager::requestVideo(const std::string& adName) {
    reportRequest(adName);
    service().loadInterstitial(adName);
}

bool AdNetworkManager::isVideoReady(const std::string& adName) { return service().isInterstitialReady(adName); }

void AdNetworkManager::showVideo(const std::string& adName) {
    if (!isReady || !service().isInterstitialReady(adName)) return;
    AudioListener::setVolume(0);
    service().showInterstitial(adName);
    reportOnScreen("Interstitial", adName);
    // Asks for the next ad now rather than at the close, which gives it the playing time of this
    // one to load.
    requestVideo(adName);
}

void AdNetworkManager::requestRewardedVideo(const std::string& adName) {
    reportRequest(adName);
    service().loadRewardedVideo(adName);
}

bool AdNetworkManager::isRewardedVideoReady(const std::string& adName) {
    return service().isRewardedVideoReady(adName);
}

bool AdNetworkManager::showRewardedVideo(const std::string& adName) {
    if (!isReady) return false;
    // A reward earned by an earlier video must not count for this one, so the flag is cleared
    // before anything is shown. Both returns of false leave the volume and the stored action
    // alone.
    watchedRewardVideo = false;
    if (!service().isRewardedVideoReady(adName)) return false;
    AudioListener::setVolume(0);
    reportOnScreen("Rewarded Video", adName);
    logLine("paused game");
    service().showRewardedVideo(adName);
    requestRewardedVideo(adName);
    return true;
}

void AdNetworkManager::setRewardedVideoAction(std::function<void()> action) { rewardedVideoAction = std::move(action); }

void AdNetworkManager::onRewardValidated(const std::string&, const AdReward& reward) { OnRewardVideoValidated(reward); }

void AdNetworkManager::OnRewardVideoValidated(const AdReward& videoReward) {
    std::ostringstream line;
    line << "I got " << videoReward.amount << " of " << videoReward.name << "   tag=" << videoReward.tag
         << " IsRewardValid " << (videoReward.isValid ? "True" : "False") << " CustomJson: " << videoReward.customJson;
    logLine(line.str());
    // Only a valid reward sets the flag; an invalid one leaves it as it was. The action itself
    // waits for OnAdClosed.
    if (videoReward.isValid) {
        watchedRewardVideo = true;
        logLine("reward granted");
    } else {
        logLine("reward not granted");
    }
}

void AdNetworkManager::onAdClosed(AdFormat, const std::string&, const std::string& type) { OnAdClosed(type); }

void AdNetworkManager::OnAdClosed(const std::string& type) {
    // Runs for a closed ad of any type. A muted game stays at volume 0; without a SoundManager the
    // sound comes back.
    if (!SoundManager::Instance || !SoundManager::Instance->isMuted) AudioListener::setVolume(1);
    if (type != "REWARD_AD") return;
    if (watchedRewardVideo) {
        // Cleared before it runs: the action may show the next video and set a new one.
        if (auto action = std::exchange(rewardedVideoAction, nullptr)) action();
        report(CustomAnalyticsEvent::ad_reward_granted, {{CustomAnalyticsParameter::ad_type, "Rewarded Video"},
                                                         {CustomAnalyticsParameter::ad_placement, rewardedPlacement}});
    }
    // A close without a validated reward gets here too, with the action still stored for the next
    // rewarded video.
    watchedRewardVideo = false;
    logLine("unpause game");
}

} // namespace updraft
