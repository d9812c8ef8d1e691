/*
 * Checks how SDKIds combines the asset's tokens with links from the settings. The instance is
 * cached, so each change of a setting needs a reload() before it shows.
 */
#include "boot/SDKIds.h"

#include "platform/core/Settings.h"

#include <gtest/gtest.h>

#include <string>

namespace updraft {
namespace {

// Its asset type is absent from the resource, so Instance() must be null and not the empty value
// that fromAsset would give.
struct NotInTheResource : SingletonScriptableObject<NotInTheResource> {
    static constexpr const char* assetType = "NoSuchAsset";
    static NotInTheResource fromAsset(const ContentNode&) { return {}; }
};

TEST(SDKIds, tokensComeFromTheAssetAndLinksFromTheSettings) {
    const std::string before = Settings::instance().get("link_terms");
    Settings::instance().set("link_terms", "https://example.org/our-terms");
    SDKIds::reload();
    const SDKIds* ids = SDKIds::Instance();
    ASSERT_NE(ids, nullptr);
    EXPECT_EQ(ids->attributionAppToken, "");
    EXPECT_EQ(ids->terms, "https://example.org/our-terms");
    EXPECT_EQ(SDKIds::Instance(), ids); // read once, then kept
    // The settings are shared by the whole process, so the old value is put back and the cache
    // reloaded for later tests.
    Settings::instance().set("link_terms", before);
    SDKIds::reload();
}

// The policy and the terms are the backend's own pages until the settings name others.
TEST(SDKIds, anUnsetPolicyOrTermsLinkIsTheBackendsOwnPage) {
    // The address ends in a slash, and the expected links show that it is not doubled.
    const std::string before = Settings::instance().get("backend_url");
    Settings::instance().set("backend_url", "https://play.example.org/game/");
    SDKIds::reload();
    EXPECT_EQ(SDKIds::Instance()->policy, "https://play.example.org/game/privacy");
    EXPECT_EQ(SDKIds::Instance()->terms, "https://play.example.org/game/terms");
    Settings::instance().set("backend_url", before);
    SDKIds::reload();
}

TEST(SDKIds, aTypeTheResourceDoesNotHoldIsNone) { EXPECT_EQ(NotInTheResource::Instance(), nullptr); }

} // namespace
} // namespace updraft
