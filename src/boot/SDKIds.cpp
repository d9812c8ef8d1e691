/*
 * Builds the identifiers record from two sources, the asset's member for the attribution tokens
 * and the settings for the links.
 */
#include "SDKIds.h"

#include "platform/core/Settings.h"

namespace updraft {

SDKIds SDKIds::fromAsset(const ContentNode& asset) {
    asset.allowOnly(
        {"attributionAppToken", "attributionAppInstall", "attributionAppLaunch", "attributionTutorialComplete"});
    // An absent key and an empty one give the same result, an empty string.
    auto token = [&asset](const char* key) { return asset.has(key) ? asset.member(key).text() : std::string(); };
    SDKIds ids;
    ids.attributionAppToken = token("attributionAppToken");
    ids.attributionAppInstall = token("attributionAppInstall");
    ids.attributionAppLaunch = token("attributionAppLaunch");
    ids.attributionTutorialComplete = token("attributionTutorialComplete");
    // The links are copied here, and Instance keeps the finished record, so a link setting changed
    // later shows only after reload.
    Settings& settings = Settings::instance();
    ids.facebook = settings.get("link_facebook");
    ids.twitter = settings.get("link_twitter");
    ids.youtube = settings.get("link_youtube");
    ids.moregames_ios = settings.get("link_moregames_ios");
    ids.moregames_android = settings.get("link_moregames_android");
    ids.policy = settings.get("link_policy");
    ids.terms = settings.get("link_terms");
    return ids;
}

} // namespace updraft
