/*
 * Plays the part of an ad network in memory: each request is recorded, then answered, failed or
 * held according to the reply set for its kind. An ad moves from a load to the ready list, from
 * there to the screen when shown, and leaves at close(). Held requests wait in one list until a
 * complete method takes them out and runs the same answer step as an immediate reply. The state
 * changes at once, while the matching event is posted for later delivery.
 */
#include "FakeAdService.h"

#include <algorithm>
#include <stdexcept>

namespace updraft {

std::vector<std::string> FakeAdService::argumentsOf(const std::string& operation) const {
    std::vector<std::string> found;
    for (const Call& call : calls)
        if (call.operation == operation) found.push_back(call.argument);
    return found;
}

void FakeAdService::initialise() {
    record("initialise", "");
    // Wait leaves the service unconfigured, so loads fail until completeConfiguration(true) is
    // called.
    if (configurationReply == Reply::Wait)
        held.push_back({Held::Kind::Configuration});
    else if (configurationReply == Reply::Answer) {
        configured = true;
        postConfigurationLoaded();
    } else {
        postConfigurationFailed(failureText);
    }
}

void FakeAdService::loadInterstitial(const std::string& placement) {
    record("loadInterstitial", placement);
    load(AdFormat::Interstitial, placement);
}

void FakeAdService::loadRewardedVideo(const std::string& placement) {
    record("loadRewardedVideo", placement);
    load(AdFormat::RewardedVideo, placement);
}

bool FakeAdService::isInterstitialReady(const std::string& placement) const {
    // Queries are recorded as well, which is why calls is mutable and can grow in a const method.
    record("isInterstitialReady", placement);
    return isReady(AdFormat::Interstitial, placement);
}

bool FakeAdService::isRewardedVideoReady(const std::string& placement) const {
    record("isRewardedVideoReady", placement);
    return isReady(AdFormat::RewardedVideo, placement);
}

void FakeAdService::showInterstitial(const std::string& placement) {
    record("showInterstitial", placement);
    show(AdFormat::Interstitial, placement);
}

void FakeAdService::showRewardedVideo(const std::string& placement) {
    record("showRewardedVideo", placement);
    show(AdFormat::RewardedVideo, placement);
}

void FakeAdService::setPaused(bool value) {
    record("setPaused", value ? "true" : "false");
    paused = value;
}

void FakeAdService::load(AdFormat format, const std::string& placement) {
    // Tested before the reply setting, so a load without configuration fails at once and is not
    // held, even with Wait.
    if (!configured) {
        postFailedToLoad(format, placement, "the ad service is not configured");
        return;
    }
    if (loadReply == Reply::Wait)
        held.push_back({Held::Kind::Load, format, placement});
    else
        answerLoad(format, placement, loadReply == Reply::Answer);
}

// Shared by load() and completeLoad(), so a held load ends just like an immediate one. On success
// the ad is ready at once, before listeners hear of it.
void FakeAdService::answerLoad(AdFormat format, const std::string& placement, bool loaded) {
    if (!loaded) {
        postFailedToLoad(format, placement, failureText);
        return;
    }
    setReady(format, placement, true);
    postLoaded(format, placement);
}

void FakeAdService::show(AdFormat format, const std::string& placement) {
    // One ad at a time: this refusal comes before the ready check and does not use up the ad
    // loaded for the placement.
    if (onScreen) {
        postFailedToShow(format, placement, "another ad is on screen");
        return;
    }
    if (!isReady(format, placement)) {
        postFailedToShow(format, placement, "no ad is loaded for " + placement);
        return;
    }
    setReady(format, placement, false); // a shown ad is used up, whatever the show's outcome
    // While a show is held, its ad is neither ready nor on screen, and isShowing() stays false
    // until completeShow(true).
    if (showReply == Reply::Wait)
        held.push_back({Held::Kind::Show, format, placement});
    else
        answerShow(format, placement, showReply == Reply::Answer);
}

void FakeAdService::answerShow(AdFormat format, const std::string& placement, bool shown) {
    if (!shown) {
        postFailedToShow(format, placement, failureText);
        return;
    }
    // The ad stays on screen until close(); click() and finishRewardedVideo() leave it there.
    onScreen = Slot{format, placement};
    postShown(format, placement);
}

bool FakeAdService::isReady(AdFormat format, const std::string& placement) const {
    return std::any_of(ready.begin(), ready.end(),
                       [&](const Slot& s) { return s.format == format && s.placement == placement; });
}

void FakeAdService::setReady(AdFormat format, const std::string& placement, bool value) {
    // Removing first keeps at most one entry per format and placement, so two loads in a row give
    // one ad to show, not two.
    std::erase_if(ready, [&](const Slot& s) { return s.format == format && s.placement == placement; });
    if (value) ready.push_back({format, placement});
}

void FakeAdService::completeConfiguration(bool loaded) {
    // Requests are appended as they come, so the first match is the oldest. Held loads and shows
    // are passed over and keep their places.
    auto it = std::find_if(held.begin(), held.end(), [](const Held& h) { return h.kind == Held::Kind::Configuration; });
    if (it == held.end()) throw std::logic_error("no configuration request is held");
    held.erase(it);
    // A failed answer does not undo an earlier success: once configured, the service stays so.
    configured = configured || loaded;
    if (loaded)
        postConfigurationLoaded();
    else
        postConfigurationFailed(failureText);
}

void FakeAdService::completeLoad(AdFormat format, const std::string& placement, bool loaded) {
    // Format and placement must both match, so a test can complete held loads in any order, such
    // as the second placement before the first.
    auto it = std::find_if(held.begin(), held.end(), [&](const Held& h) {
        return h.kind == Held::Kind::Load && h.format == format && h.placement == placement;
    });
    if (it == held.end()) throw std::logic_error("no load is held for " + placement);
    held.erase(it);
    answerLoad(format, placement, loaded);
}

void FakeAdService::completeShow(bool shown) {
    auto it = std::find_if(held.begin(), held.end(), [](const Held& h) { return h.kind == Held::Kind::Show; });
    if (it == held.end()) throw std::logic_error("no show is held");
    // Copied because the erase destroys the element that the iterator points to, and the answer
    // needs its format and placement.
    Held request = *it;
    held.erase(it);
    answerShow(request.format, request.placement, shown);
}

// The common guard of the three on-screen actions: it throws instead of posting an event for an ad
// that is not there. The reference is valid only while the ad stays on screen.
const FakeAdService::Slot& FakeAdService::shownAd() const {
    if (!onScreen) throw std::logic_error("no ad is on screen");
    return *onScreen;
}

void FakeAdService::click() {
    const Slot& ad = shownAd();
    postClicked(ad.format, ad.placement);
}

void FakeAdService::finishRewardedVideo() {
    const Slot& ad = shownAd();
    if (ad.format != AdFormat::RewardedVideo) throw std::logic_error("the ad on screen is not a rewarded video");
    // Posts the reward as it is set now, so a test can change it up to this call. The payout does
    // not close the ad; close() is a separate step.
    postRewardValidated(ad.placement, reward);
}

void FakeAdService::close() {
    // A copy, unlike in click(), because the reset below destroys the slot that shownAd() refers
    // to. The screen is free before the closed event is posted, so another show can follow at
    // once.
    Slot ad = shownAd();
    onScreen.reset();
    postClosed(ad.format, ad.placement);
}

} // namespace updraft
