#pragma once

#include "platform/services/AdService.h"
#include "platform/services/FakeReply.h"

#include <optional>
#include <string>
#include <vector>

namespace updraft {

// An ad service for tests: records every call, and answers, fails or holds each request as told.
// A held request waits until the test completes it. Answers are posted like a real service's, so
// they reach the listeners at the start of the next frame.
//
//   FakeAdService ads(engine);
//   ads.loadReply = FakeReply::Wait;
//   ads.initialise();  ads.loadRewardedVideo("rewarded-video");
//   ads.completeLoad(AdFormat::RewardedVideo, "rewarded-video", true);
class FakeAdService : public AdService {
public:
    // Answer and Fail are posted at once, for the next frame's delivery; Wait holds the request.
    using Reply = FakeReply;

    struct Call {
        std::string operation; // the method's name: "initialise", "showRewardedVideo"...
        std::string argument;  // its placement, "true"/"false" for setPaused, "" for none
        bool operator==(const Call&) const = default;
    };

    explicit FakeAdService(Engine& engine) : AdService(engine) {}

    // How requests made from now on are answered.
    Reply configurationReply = Reply::Answer;
    Reply loadReply = Reply::Answer;
    Reply showReply = Reply::Answer;
    std::string failureText = "the fake was told to fail";
    // What a finished rewarded video pays.
    AdReward reward{1, "revive", "rewarded-video", true, "{}"};

    // Every call, queries too, in order.
    mutable std::vector<Call> calls;
    // Calls of one operation, in order.
    std::vector<std::string> argumentsOf(const std::string& operation) const;

    void initialise() override;
    void loadInterstitial(const std::string& placement) override;
    bool isInterstitialReady(const std::string& placement) const override;
    void showInterstitial(const std::string& placement) override;
    void loadRewardedVideo(const std::string& placement) override;
    bool isRewardedVideoReady(const std::string& placement) const override;
    void showRewardedVideo(const std::string& placement) override;
    void setPaused(bool paused) override;
    bool isShowing() const override { return onScreen.has_value(); }

    bool isConfigured() const { return configured; }
    bool isPaused() const { return paused; }
    // Puts an ad in (or takes it out of) a placement without a load.
    void setReady(AdFormat format, const std::string& placement, bool ready);

    // Complete the oldest held request; each throws std::logic_error when none is held.
    void completeConfiguration(bool loaded);
    void completeLoad(AdFormat format, const std::string& placement, bool loaded);
    void completeShow(bool shown);
    bool hasHeldRequests() const { return !held.empty(); }

    // The ad on screen: a click on it, a rewarded video watched to its end, the close. Each throws
    // std::logic_error when no ad (or no rewarded video) is on screen.
    void click();
    void finishRewardedVideo();
    void close();

private:
    struct Held {
        enum class Kind { Configuration, Load, Show } kind;
        AdFormat format = AdFormat::Interstitial;
        std::string placement;
    };
    struct Slot {
        AdFormat format;
        std::string placement;
    };

    void record(std::string operation, std::string argument) const {
        calls.push_back({std::move(operation), std::move(argument)});
    }
    void load(AdFormat format, const std::string& placement);
    void show(AdFormat format, const std::string& placement);
    void answerLoad(AdFormat format, const std::string& placement, bool loaded);
    void answerShow(AdFormat format, const std::string& placement, bool shown);
    bool isReady(AdFormat format, const std::string& placement) const;
    const Slot& shownAd() const;

    std::vector<Slot> ready;
    std::vector<Held> held;
    std::optional<Slot> onScreen;
    bool configured = false;
    bool paused = false;
};

} // namespace updraft
