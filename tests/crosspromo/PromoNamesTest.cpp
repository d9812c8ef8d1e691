/*
 * Pins down which names and list texts the promotion code accepts. File names are judged together
 * with the kind of asset, folders and URL segments are normalised by separate functions, and JSON
 * decoding is checked for tolerated and refused input. These are plain function calls that need
 * neither an engine nor a server.
 */
#include "crosspromo/PromoNames.h"

#include "crosspromo/PromoRecords.h"

#include <gtest/gtest.h>

namespace updraft::test {
namespace {

TEST(PromoNames, fileNamesArePlainNamesOfTheAssetsKindUpToTheLimit) {
    struct Case {
        std::string name;
        AssetType type;
        bool used;
        const char* why;
    };
    // Refused names mostly differ from a usable one in a single point, so a failure shows which
    // rule broke.
    const Case cases[] = {
        {"clip.mp4", AssetType::video, true, "a clip"},
        {"Clip Two.WEBM", AssetType::video, true, "blanks and capitals are plain"},
        {"icon.png", AssetType::iconImage, true, "a picture"},
        {"large.jpeg", AssetType::largeImage, true, "a picture"},
        {std::string(124, 'x') + ".mp4", AssetType::video, true, "128 bytes, the limit"},
        {std::string(125, 'x') + ".mp4", AssetType::video, false, "129 bytes"},
        {"", AssetType::video, false, "empty"},
        {"icon.png", AssetType::video, false, "a picture is no clip"},
        {"clip.mp4", AssetType::bannerImage, false, "a clip is no picture"},
        {".mp4", AssetType::video, false, "an extension alone"},
        {"updraft.json", AssetType::iconImage, false, "a list"},
        {"a/b.png", AssetType::iconImage, false, "a separator"},
        {"..png", AssetType::iconImage, false, "\"..\""},
        {"x\x7f.png", AssetType::iconImage, false, "a control character"},
    };
    for (const Case& c : cases) EXPECT_EQ(promo::isAssetFileName(c.name, c.type), c.used) << c.why;
}

TEST(PromoNames, segmentsAreEscapedAndFoldersLowerCasedWithoutBlanks) {
    // Blanks and tabs are dropped inside the name as well as at its ends.
    EXPECT_EQ(promo::folderKey(" Comet\tCourier "), "cometcourier");
    // The percent sign is escaped too, so escaping a segment twice would change it again; the dot
    // stays.
    EXPECT_EQ(promo::escapeSegment("a b?#%/.mp4"), "a%20b%3F%23%25%2F.mp4");
}

TEST(PromoRecords, membersAreMatchedByNameAndAMemberOfAnotherKindIsRefused) {
    std::string error;
    // An unknown member is skipped and an absent one keeps its empty default, so {} still counts
    // as a game.
    auto list = decodePromoGameList(R"({"promoGameData": [{"appName": "A", "extra": 1}, {}]})", error);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->promoGameData.size(), 2u);
    EXPECT_EQ(list->promoGameData[0].appName, "A");
    EXPECT_EQ(list->promoGameData[1].videoClip, "");
    for (const char* bad : {"[]", "not json", R"({"promoGameData": {}})", R"({"promoGameData": [{"appName": 3}]})"}) {
        EXPECT_FALSE(decodePromoGameList(bad, error)) << bad;
        EXPECT_FALSE(error.empty());
    }
    // An array is refused even though it holds a string.
    EXPECT_FALSE(decodeGlobalGame(R"({"largeImage": ["x"]})", error));
}

} // namespace
} // namespace updraft::test
