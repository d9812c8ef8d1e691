#pragma once

#include "boot/SingletonScriptableObject.h"

#include <string>

namespace updraft {

// The build's outside identifiers and links. The attribution tokens come from the asset (empty
// until the build has an attribution account); the links are settings ("link_policy" and the
// like), whose defaults are the game's own pages.
struct SDKIds : SingletonScriptableObject<SDKIds> {
    static constexpr const char* assetType = "SDKIds";

    std::string attributionAppToken;
    std::string attributionAppInstall;
    std::string attributionAppLaunch;
    std::string attributionTutorialComplete;
    std::string facebook;
    std::string twitter;
    std::string youtube;
    std::string moregames_ios;
    std::string moregames_android;
    std::string policy;
    std::string terms;

    // Reads the tokens from the asset's member (unknown fields are refused) and the links from
    // the settings.
    static SDKIds fromAsset(const ContentNode& asset);
};

} // namespace updraft
