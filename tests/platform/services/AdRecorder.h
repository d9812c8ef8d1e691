#pragma once

#include "platform/services/AdService.h"

#include <string>
#include <thread>
#include <vector>

namespace updraft::test {

// Writes down every ad callback as one short line ("closed REWARD_AD rewarded-video"), checking
// that each arrives on the thread that made it and never while the test is inside a call into
// the service (set `insideCall` around such calls).
struct AdRecorder : AdServiceListener {
    std::vector<std::string> events;
    std::thread::id mainThread = std::this_thread::get_id();
    bool insideCall = false;
    int wrongThread = 0;
    int reentrant = 0;

    void note(std::string line) {
        if (std::this_thread::get_id() != mainThread) ++wrongThread;
        if (insideCall) ++reentrant;
        events.push_back(std::move(line));
    }
    size_t count(const std::string& line) const {
        size_t n = 0;
        for (const auto& e : events) n += e == line;
        return n;
    }
    bool has(const std::string& prefix) const {
        for (const auto& e : events)
            if (e.rfind(prefix, 0) == 0) return true;
        return false;
    }

    void onConfigurationLoaded() override { note("configured"); }
    void onConfigurationFailed(const std::string& error) override { note("configurationFailed " + error); }
    void onAdLoaded(AdFormat, const std::string& placement) override { note("loaded " + placement); }
    void onAdFailedToLoad(AdFormat, const std::string& placement, const std::string& error) override {
        note("failedToLoad " + placement + ": " + error);
    }
    void onAdShown(AdFormat, const std::string& placement) override { note("shown " + placement); }
    void onAdFailedToShow(AdFormat, const std::string& placement, const std::string& error) override {
        note("failedToShow " + placement + ": " + error);
    }
    void onAdClicked(AdFormat, const std::string& placement) override { note("clicked " + placement); }
    void onRewardValidated(const std::string& placement, const AdReward& reward) override {
        note("reward " + placement + (reward.isValid ? " valid" : " invalid"));
    }
    void onAdClosed(AdFormat, const std::string& placement, const std::string& type) override {
        note("closed " + type + " " + placement);
    }
};

} // namespace updraft::test
