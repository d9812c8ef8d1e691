/*
 * Runs the first boot step as a race between the configuration request and a timer. An answer, an
 * error, the timeout and an unreachable network all end in startSignIn, and checkForTimeout is
 * cleared on each of these paths so that the timer cannot start the sign-in again. Only a received
 * configuration touches the ad pacing; on the other paths the fields keep the values they had.
 */
#include "Splash.h"

#include "backend/GameService.h"
#include "backend/ServerComponent.h"
#include "boot/PopUpManager.h"
#include "boot/SocialAuth.h"
#include "boot/VeloraGame.h"
#include "platform/core/FramePacing.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/io/Preferences.h"
#include "platform/services/Services.h"
#include "platform/ui/Button.h"
#include "player/DataManager.h"

#include <charconv>
#include <cstdint>
#include <optional>

namespace updraft {

namespace {

// A decimal integer of 32 bits with an optional minus sign, nothing else; none otherwise.
std::optional<int32_t> decimalInteger(const std::string& text) {
    int32_t value = 0;
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    // The stop position must be the end of the text, so "12" and "-1" pass while "12s", " 12" and
    // "+5" do not. A number beyond 32 bits is reported through error and gives none as well.
    if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
    return value;
}

// Applies one pacing key: absent, empty or not a number leaves the field; negative takes the fallback.
void applyPacing(const std::map<std::string, std::string>& config, const char* key, int32_t& field, int32_t fallback) {
    auto entry = config.find(key);
    if (entry == config.end()) return;
    std::optional<int32_t> value = decimalInteger(entry->second);
    if (!value) return;
    // Zero is a valid value and is stored as it is; only a negative one is replaced. For
    // "show_ads", "-1" gives 5 and "0" gives 0.
    field = *value < 0 ? fallback : *value;
}

} // namespace

void Splash::start() {
    FramePacing::setVSync(false);
    FramePacing::setTargetFrameRate(60);
    seedFirstLaunch();
    timer = 0;
    // Armed before the request is made, since both of its callbacks clear it. Setting it
    // afterwards could restart the timer behind an answer that had already come.
    checkForTimeout = true;
    Preferences& prefs = Preferences::device();
    prefs.setInt("restart", 0);
    prefs.save();
    prefs.setInt("adCount", 1);
    prefs.save();
    if (PopUpManager::Instance) PopUpManager::Instance->init();
    // Must be set before the sign-in starts, because SocialAuth reads it from the app singleton to
    // choose when to report readiness.
    VeloraGame::instance().performInitializationInSequence = performInitializationInSequence;

    if (Services::current().reachability().isReachable()) {
        currentItem = GameService::getConfig([this](const ConfigResponse& answer) { gotConfigs(answer); },
                                             [this](const std::string& text) { onErrorConfigs(text); });
    } else {
        // No request exists to wait for, so the timer is disarmed and the boot goes on as after a
        // timeout.
        checkForTimeout = false;
        onErrorConfigs("timeout");
    }
}

void Splash::seedFirstLaunch() {
    Preferences& prefs = Preferences::device();
    // The key marks a device that was seeded before; without this check each launch would replace
    // the player's file with the default record. It is written last, so a launch cut short before
    // that point seeds again.
    if (prefs.hasKey("DB1")) return;
    DataManager::Serialize(PlayerData::defaultRecord());
    // Held by the app singleton until the first entry has made the account.
    VeloraGame::instance().saveProgressToServer();
    prefs.setInt("DB1", 0);
    prefs.save();
}

void Splash::update() {
    if (!checkForTimeout) return;
    // Unscaled time, so a changed or frozen time scale does not stretch the wait.
    timer += static_cast<float>(Time::unscaledDeltaTime());
    if (timer < timeoutSeconds) return;
    // Stopped first, so that a late answer can never arrive after the boot went on.
    if (currentItem) ServerComponent::Instance().stop(currentItem);
    onErrorConfigs("timeout");
    timer = 0;
    currentItem.reset();
}

void Splash::downloadClicked() {
    if (!Services::current().links().openLink(url)) logLine("could not open " + url);
}

void Splash::onErrorConfigs(const std::string& response) {
    checkForTimeout = false;
    logLine("did not get config : " + response);
    startSignIn();
}

void Splash::gotConfigs(const ConfigResponse& response) {
    // Disarms the timer first; otherwise the timeout could still fire and start a second sign-in.
    checkForTimeout = false;
    timer = 0;
    logLine("Got Config");
    std::map<std::string, std::string> config = parseConfig(response);
    VeloraGame& game = VeloraGame::instance();
    applyPacing(config, "show_ads", game.showAds, 5);
    applyPacing(config, "show_ads_time_seconds", game.show_ads_time_seconds, 120);
    applyPacing(config, "show_ads_non_skippable", game.show_ads_non_skippable, 2);
    applyPacing(config, "show_ads_skippable", game.show_ads_skippable, 10);
    startSignIn();
}

std::map<std::string, std::string> Splash::parseConfig(const ConfigResponse& response) {
    std::map<std::string, std::string> config;
    // An answer without data gives an empty map, which leaves every pacing field unchanged.
    if (response.data)
        for (const ConfigData& entry : *response.data) config[entry.key] = entry.value;
    return config;
}

void Splash::startSignIn() {
    signInStarted = true;
    SocialAuth::create().InitSocialLogin();
}

} // namespace updraft
