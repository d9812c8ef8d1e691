/*
 * Fills the SDKIds record from two sources: the attribution tokens from the asset's member and the
 * links from the settings. SingletonScriptableObject::Instance keeps the record it gets from
 * fromAsset, so a setting changed later shows only after reload().
 */
#include "SDKIds.h"

#include "platform/core/Settings.h"

namespace updraft {

namespace {

// The privacy policy and the terms are pages of the game's own backend unless the settings
// name others.
std::string pageOrBackends(std::string link, std::string_view page) {
    if (!link.empty()) return link;
    // Slashes at the end are dropped before one is added, so a base ending in two slashes still
    // gives a single one before "privacy".
    std::string base = Settings::instance().get("backend_url");
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base + "/" + std::string(page);
}

} // namespace

SDKIds SDKIds::fromAsset(const ContentNode& asset) {
    asset.allowOnly(
        {"attributionAppToken", "attributionAppInstall", "attributionAppLaunch", "attributionTutorialComplete"});
    // A missing token becomes an empty string, so an asset may name just some of them.
    auto token = [&asset](const char* key) { return asset.has(key) ? asset.member(key).text() : std::string(); };
    SDKIds ids;
    ids.attributionAppToken = token("attributionAppToken");
    ids.attributionAppInstall = token("attributionAppInstall");
    ids.attributionAppLaunch = token("attributionAppLaunch");
    ids.attributionTutorialComplete = token("attributionTutorialComplete");
    Settings& settings = Settings::instance();
    ids.facebook = settings.get("link_facebook");
    ids.twitter = settings.get("link_twitter");
    ids.youtube = settings.get("link_youtube");
    ids.moregames_ios = settings.get("link_moregames_ios");
    ids.moregames_android = settings.get("link_moregames_android");
    ids.policy = pageOrBackends(settings.get("link_policy"), "privacy");
    ids.terms = pageOrBackends(settings.get("link_terms"), "terms");
    return ids;
}

} // namespace updraft
