/*
 * Two flows meet in the ad service here: a coroutine that polls it for readiness and screen state,
 * and listener callbacks that request the loads the coroutine waits for. The service exists from
 * awake to onDestroy, and the methods in between rely on it. Nothing is loaded until the
 * configuration arrives, so the sequence stays in its first wait until then. The builder at the
 * end makes the interface first, then the driver, and hands it the text that the callbacks write
 * to.
 */
#include "AdsDemo.h"

#include "ads/AdNetworkManager.h"
#include "interface/UiBuild.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Routine.h"
#include "platform/core/Settings.h"
#include "platform/core/Time.h"
#include "platform/services/HouseAdScreen.h"
#include "platform/services/HouseAdService.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace updraft {

using namespace ui;

void AdsDemo::awake() {
    ads = std::make_unique<HouseAdService>(Engine::current(), HouseAdSettings::fromSettings(Settings::instance()));
    AdNetworkManager::giveTexts(*ads);
    // Listening starts ahead of the initialise call in start, so a configuration callback cannot
    // come before there is a listener to request the loads.
    ads->addListener(*this);
}

void AdsDemo::start() {
    ads->initialise();
    startRoutine(playThrough(), "PlayThrough");
}

void AdsDemo::onDestroy() {
    // Unregister while the pointer still holds the service; the reset leaves nothing to call.
    ads->removeListener(*this);
    ads.reset();
}

void AdsDemo::onApplicationPause(bool paused) { ads->setPaused(paused); }

// Shared by the button and playThrough, so it checks readiness itself: the button can be pressed
// before a load has finished, and then only a line is noted.
void AdsDemo::showInterstitial() {
    if (ads->isInterstitialReady(interstitialPlacement))
        ads->showInterstitial(interstitialPlacement);
    else
        note("no interstitial is ready");
}

void AdsDemo::showRewardedVideo() {
    if (ads->isRewardedVideoReady(rewardedPlacement))
        ads->showRewardedVideo(rewardedPlacement);
    else
        note("no rewarded video is ready");
}

Routine AdsDemo::playThrough() {
    co_await waitUntil([this] { return ads->isInterstitialReady(interstitialPlacement); });
    showInterstitial();
    co_await closeWhenLingered();
    co_await waitRealtime(0.5);
    co_await waitUntil([this] { return ads->isRewardedVideoReady(rewardedPlacement); });
    showRewardedVideo();
    co_await closeWhenLingered();
}

// Closes whichever ad is up, not a particular one. The screen is asked for afresh after each wait,
// since it may have gone in the meantime. With no screen at all the linger still runs and nothing
// is closed.
Routine AdsDemo::closeWhenLingered() {
    co_await waitUntil([this] {
        HouseAdScreen* screen = ads->screen();
        return !screen || screen->isClosable();
    });
    // Being closable and having earned the reward are separate conditions, so a rewarded video
    // waits for both; the test for a missing screen ends the wait if the ad is closed early.
    if (HouseAdScreen* screen = ads->screen(); screen && screen->format() == AdFormat::RewardedVideo)
        co_await waitUntil([this] { return !ads->screen() || ads->screen()->hasEarnedReward(); });
    co_await waitRealtime(lingerSeconds);
    if (HouseAdScreen* screen = ads->screen()) screen->close();
}

void AdsDemo::note(std::string line) {
    logLine("ads demo: frame " + std::to_string(Time::frameCount()) + ": " + line);
    lines.push_back(std::move(line));
    // One line comes in per call, so removing one is enough: a tenth entry makes the size 10, the
    // oldest goes and nine remain.
    if (lines.size() > 9) lines.erase(lines.begin());
    // Without a label the line is still logged and stored, so it shows once a later note redraws
    // the text.
    if (!log) return;
    std::string text;
    for (const auto& l : lines) text += (text.empty() ? "" : "\n") + l;
    log->setText(text);
}

void AdsDemo::onConfigurationLoaded() {
    note("configuration loaded");
    ads->loadInterstitial(interstitialPlacement);
    ads->loadRewardedVideo(rewardedPlacement);
}

// Starts over at once. Loads are requested only on success, so playThrough keeps waiting
// meanwhile.
void AdsDemo::onConfigurationFailed(const std::string& error) {
    note("configuration failed: " + error);
    ads->initialise();
}

void AdsDemo::onAdLoaded(AdFormat, const std::string& placement) { note("loaded " + placement); }

void AdsDemo::onAdFailedToLoad(AdFormat, const std::string& placement, const std::string& error) {
    note("failed to load " + placement + ": " + error);
}

void AdsDemo::onAdShown(AdFormat, const std::string& placement) { note("shown " + placement); }

void AdsDemo::onAdFailedToShow(AdFormat, const std::string& placement, const std::string& error) {
    note("failed to show " + placement + ": " + error);
}

void AdsDemo::onAdClicked(AdFormat, const std::string& placement) { note("clicked " + placement); }

void AdsDemo::onRewardValidated(const std::string& placement, const AdReward& reward) {
    ++rewards;
    note("reward " + reward.name + (reward.isValid ? " valid" : " not valid") + " from " + placement);
}

void AdsDemo::onAdClosed(AdFormat format, const std::string& placement, const std::string& type) {
    note("closed " + type + " " + placement + " (rewards so far: " + std::to_string(rewards) + ")");
    // The next one loads at once, as the game's adapter does.
    if (format == AdFormat::Interstitial)
        ads->loadInterstitial(placement);
    else
        ads->loadRewardedVideo(placement);
}

void buildAdsDemo(Scene&) {
    auto& canvasObject = GameObject::create("Canvas");
    canvasObject.addComponent<RectTransform>();
    canvasObject.addComponent<Canvas>();
    Transform& root = canvasObject.transform();
    roundedPanel(stretched("Background", root), navy, 0).raycastTarget = false;

    auto& title = element("Title", root, {0.5f, 1}, {0, -140}, {960, 120});
    label(title, "House ads", 96, Color::white(), FontFace::TitleHeavy);
    auto& hint = element("Hint", root, {0.5f, 1}, {0, -250}, {960, 60});
    label(hint, "Shown over every scene, on real time", 40, gemCyan, FontFace::Text);

    auto& logPanel = element("LogPanel", root, {0.5f, 0.5f}, {0, 80}, {960, 760});
    roundedPanel(logPanel, panelBlue, 48).raycastTarget = false;
    auto& logText = stretched("Log", logPanel.transform(), 48);
    Text& log = label(logText, "", 36, softWhite, FontFace::Plain, TextAnchor::UpperLeft);

    // The label is assigned only after the component is added; note copes with a null log until
    // then.
    auto& demo = canvasObject.addComponent<AdsDemo>();
    demo.log = &log;
    button(root, "ShowInterstitial", {0.5f, 0}, {0, 420}, {760, 150}, "Show interstitial", warmOrange)
        .onClick.addListener([&demo] { demo.showInterstitial(); });
    button(root, "ShowRewardedVideo", {0.5f, 0}, {0, 220}, {760, 150}, "Show rewarded video", gemCyan, navy)
        .onClick.addListener([&demo] { demo.showRewardedVideo(); });
}

} // namespace updraft
