#include "platform/render/Assets.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using namespace updraft;

namespace {

const std::filesystem::path sourceArt = UPDRAFT_SOURCE_ART_DIR;

struct SvgArt {
    std::string assetName;     // "art/obstacles/plane.png"
    int width = 0, height = 0; // the drawn size in SVG pixels
};

std::vector<SvgArt> allSvgArt() {
    std::vector<SvgArt> list;
    const std::regex size(R"re(<svg[^>]*\swidth="(\d+)"[^>]*\sheight="(\d+)")re");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(sourceArt)) {
        if (entry.path().extension() != ".svg") continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        std::string content = text.str();
        std::smatch match;
        SvgArt art;
        art.assetName =
            ("art" / std::filesystem::relative(entry.path(), sourceArt)).replace_extension(".png").generic_string();
        if (std::regex_search(content, match, size)) {
            art.width = std::stoi(match[1]);
            art.height = std::stoi(match[2]);
        }
        list.push_back(art);
    }
    std::sort(list.begin(), list.end(), [](const SvgArt& a, const SvgArt& b) { return a.assetName < b.assetName; });
    return list;
}

bool isGrey(Color c) { return std::fabs(c.r - c.g) <= 0.02f && std::fabs(c.g - c.b) <= 0.02f; }

// Art that a shared material tints (obstacles, sections, clouds, stars, glows and particles)
// must carry no colour of its own; the balloon's skin and basket, the obstacles' coloured
// details and the interface keep theirs.
bool isTinted(const std::string& assetName) {
    for (const char* own : {"art/balloon/envelope", "art/balloon/basket", "art/balloon/badge", "art/ui/", "art/menu/",
                            "art/balloon.png", "art/skins/", "art/obstacles/accents/", "art/store/skins/",
                            "art/store/trails/", "art/store/colors/", "art/store/tile_", "art/promo/"})
        if (assetName.starts_with(own)) return false;
    return true;
}

TEST(Art, everySvgIsRasterisedAtTwiceItsDrawnSizeAndDrawsSomething) {
    auto list = allSvgArt();
    ASSERT_GE(list.size(), 30u) << "the game's art is found in " << sourceArt;
    for (const auto& art : list) {
        SCOPED_TRACE(art.assetName);
        ASSERT_GT(art.width, 0) << "the SVG states its size in pixels";
        ASSERT_TRUE(Assets::exists(art.assetName));
        auto texture = TextureCache::get(art.assetName);
        // 100 px a world unit in the SVG; rasterised at the art's own resolution.
        float zoom = pixelsPerUnitOfArt(art.assetName) / 100.0f;
        EXPECT_EQ(texture->width(), static_cast<int>(zoom * static_cast<float>(art.width)));
        EXPECT_EQ(texture->height(), static_cast<int>(zoom * static_cast<float>(art.height)));
        // A feature the rasteriser skips leaves the picture empty; the centre row or column
        // always crosses the art.
        int visible = 0;
        for (int x = 0; x < texture->width(); ++x) visible += texture->pixel(x, texture->height() / 2).a > 0.05f;
        for (int y = 0; y < texture->height(); ++y) visible += texture->pixel(texture->width() / 2, y).a > 0.05f;
        EXPECT_GT(visible, 0);
    }
}

TEST(Art, tintedArtIsGreyscaleAndSkinsKeepTheirColour) {
    for (const auto& art : allSvgArt()) {
        auto texture = TextureCache::get(art.assetName);
        int coloured = 0;
        for (int y = 0; y < texture->height(); y += 4)
            for (int x = 0; x < texture->width(); x += 4) {
                Color c = texture->pixel(x, y);
                coloured += c.a > 0.05f && !isGrey(c);
            }
        if (isTinted(art.assetName))
            EXPECT_EQ(coloured, 0) << art.assetName;
        else
            EXPECT_GT(coloured, 0) << art.assetName << " is drawn in its own colours";
    }
}

// The sections leapfrog in any order, so every section's top row must match every section's
// bottom row, and all of them cover the view's width.
TEST(Art, sectionBackgroundsStackSeamlesslyInAnyOrder) {
    std::vector<std::shared_ptr<Texture>> sections;
    for (int i = 0; i < 4; ++i)
        sections.push_back(TextureCache::get("art/sections/section_" + std::to_string(i) + ".png"));
    Vec2 size = Sprite::load("art/sections/section_0.png").worldSize();
    EXPECT_FLOAT_EQ(size.x, 10.8f);
    const auto& first = sections[0];
    for (const auto& section : sections) {
        SCOPED_TRACE(section->name());
        ASSERT_EQ(section->width(), first->width());
        ASSERT_EQ(section->height(), first->height());
        int mismatches = 0;
        for (int x = 0; x < first->width(); ++x) {
            Color edge = first->pixel(x, 0);
            for (int y : {0, section->height() - 1}) {
                Color c = section->pixel(x, y);
                mismatches += std::fabs(c.r - edge.r) > 0.01f || std::fabs(c.a - edge.a) > 0.01f;
            }
        }
        EXPECT_EQ(mismatches, 0);
        EXPECT_FLOAT_EQ(first->pixel(0, 0).a, 1.0f) << "sections are opaque";
    }
}

} // namespace
