#include "AdNetworkManager.h"

#include <utility>

namespace updraft {

void AdNetworkManager::awake() { claimInstance(); }

bool AdNetworkManager::isVideoReady(const std::string&) { return false; }

void AdNetworkManager::showVideo(const std::string&) {}

bool AdNetworkManager::isRewardedVideoReady(const std::string&) { return false; }

bool AdNetworkManager::showRewardedVideo(const std::string&) { return false; }

void AdNetworkManager::setRewardedVideoAction(std::function<void()> action) { rewardedVideoAction = std::move(action); }

} // namespace updraft
