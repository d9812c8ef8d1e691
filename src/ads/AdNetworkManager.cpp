#include "AdNetworkManager.h"

#include <stdexcept>

#include <utility>

namespace updraft {

AdNetworkManager& AdNetworkManager::instance() {
    if (!Instance) throw std::logic_error("AdNetworkManager is made at boot, before any scene; none exists");
    return *Instance;
}

void AdNetworkManager::awake() { claimInstance(); }

bool AdNetworkManager::isVideoReady(const std::string&) { return false; }

void AdNetworkManager::showVideo(const std::string&) {}

bool AdNetworkManager::isRewardedVideoReady(const std::string&) { return false; }

bool AdNetworkManager::showRewardedVideo(const std::string&) { return false; }

void AdNetworkManager::setRewardedVideoAction(std::function<void()> action) { rewardedVideoAction = std::move(action); }

} // namespace updraft
