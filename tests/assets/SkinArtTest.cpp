#include "platform/render/Assets.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>

using namespace updraft;

namespace {

// Every skin, in the catalogue's order; the default skin's balloon picture is the envelope.
constexpr std::array<std::string_view, 38> skinNames = {
    "MainSkin",      "Cloud",       "Flowers1",     "Flowers2",      "HappyFace",       "Lamp",          "Lines1",
    "Lines2",        "ManyX",       "SadFace",      "Stairs1",       "Stairs2",         "FoxShape",      "StarShape",
    "BuildingShape", "CoalaShape",  "DigitalShape", "HexagonShape",  "HorizontalShape", "MashroomShape", "OwlShape",
    "PlanetShape",   "RacoonShape", "UFOShape",     "VerticalShape", "Corcular",        "Circus",        "Earth",
    "Fantasy",       "Flowery",     "Generic",      "Kriskros",      "Skull",           "StrangeStar",   "Swirly",
    "ZigZag",        "Alien1",      "Alien2"};

bool isShape(std::string_view name) { return name.ends_with("Shape"); }

std::string balloonPicture(std::string_view name) {
    return name == "MainSkin" ? "art/balloon/envelope.png" : "art/skins/" + std::string(name) + ".png";
}
std::string storePicture(std::string_view name) { return "art/store/skins/" + std::string(name) + ".png"; }

int pixels(float units) { return static_cast<int>(std::lround(units * artPixelsPerUnit)); }

bool opaque(const Texture& texture, int x, int y) { return texture.pixel(x, y).a > 0.9f; }

// WCAG relative luminance and contrast ratio (1 to 21).
float luminance(Color c) {
    auto linear = [](float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
    return 0.2126f * linear(c.r) + 0.7152f * linear(c.g) + 0.0722f * linear(c.b);
}
float contrast(Color a, Color b) {
    float la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

// Mean contrast with the sky of the solid pixels near the silhouette's edge: the rim is what the
// eye follows against a plain sky.
float rimContrast(const Texture& texture, Color sky) {
    constexpr int reach = 4;
    float total = 0;
    int count = 0;
    for (int y = reach; y < texture.height() - reach; ++y)
        for (int x = reach; x < texture.width() - reach; ++x) {
            if (!opaque(texture, x, y)) continue;
            bool nearGround = false;
            for (int dy = -reach; dy <= reach && !nearGround; dy += reach)
                for (int dx = -reach; dx <= reach && !nearGround; dx += reach)
                    nearGround = texture.pixel(x + dx, y + dy).a < 0.02f;
            if (!nearGround) continue;
            total += contrast(texture.pixel(x, y), sky);
            ++count;
        }
    return count ? total / static_cast<float>(count) : 0;
}

TEST(SkinArt, everySkinHasItsBalloonAndStorePicturesAtTheirSizes) {
    for (std::string_view name : skinNames) {
        SCOPED_TRACE(std::string(name));
        ASSERT_TRUE(Assets::exists(balloonPicture(name)));
        ASSERT_TRUE(Assets::exists(storePicture(name)));
        auto balloon = TextureCache::get(balloonPicture(name));
        if (isShape(name)) {
            // A shape may outgrow the envelope up to 1.4 x 1.4 but must reach down to the mouth.
            EXPECT_LE(balloon->width(), pixels(1.4f));
            EXPECT_LE(balloon->height(), pixels(1.4f));
            EXPECT_GE(balloon->height(), pixels(1.2f));
        } else {
            EXPECT_EQ(balloon->width(), pixels(1.0f));
            EXPECT_EQ(balloon->height(), pixels(1.2f));
        }
        auto tile = TextureCache::get(storePicture(name));
        EXPECT_EQ(tile->width(), pixels(2.0f));
        EXPECT_EQ(tile->height(), pixels(2.0f));
        // The tile's own ground is transparent: the store draws its frame behind it.
        for (auto [x, y] : {std::pair{0, 0},
                            {tile->width() - 1, 0},
                            {0, tile->height() - 1},
                            {tile->width() - 1, tile->height() - 1}})
            EXPECT_LT(tile->pixel(x, y).a, 0.02f);
    }
}

// Every skin is drawn centred on the balloon with its mouth 0.6 below the centre, where the basket's
// ropes and the flame meet it; a skin drawn off that point leaves the basket hanging in the air or
// buried in the envelope.
TEST(SkinArt, everySkinEndsInTheMouthWhereTheBasketHangs) {
    for (std::string_view name : skinNames) {
        SCOPED_TRACE(std::string(name));
        auto picture = TextureCache::get(balloonPicture(name));
        const int centreX = picture->width() / 2;
        const int mouthY = picture->height() / 2 + pixels(0.6f);
        const int ringY = mouthY - pixels(0.04f);
        for (int dx : {-pixels(0.1f), 0, pixels(0.1f)})
            EXPECT_TRUE(opaque(*picture, centreX + dx, ringY)) << "the burner ring, " << dx;
        int gaps = 0;
        for (int y = picture->height() / 2; y <= ringY; ++y) gaps += !opaque(*picture, centreX, y);
        EXPECT_EQ(gaps, 0) << "the skin hangs on its mouth ring without a gap";
        int belowMouth = 0;
        for (int y = mouthY + 2; y < picture->height(); ++y)
            for (int x = 0; x < picture->width(); ++x) belowMouth += picture->pixel(x, y).a > 0.05f;
        EXPECT_EQ(belowMouth, 0) << "nothing hangs below the mouth but the basket";
    }
}

// The balloon is the one coloured thing in a two-colour world: its edge must read on the palest day
// sky and the darkest night sky alike.
TEST(SkinArt, everySkinStandsOutOnTheDayAndTheNightSky) {
    const Color daySky{207 / 255.0f, 232 / 255.0f, 1.0f};
    const Color nightSky{16 / 255.0f, 26 / 255.0f, 58 / 255.0f};
    for (std::string_view name : skinNames) {
        SCOPED_TRACE(std::string(name));
        auto picture = TextureCache::get(balloonPicture(name));
        EXPECT_GE(rimContrast(*picture, daySky), 1.9f);
        EXPECT_GE(rimContrast(*picture, nightSky), 3.0f);
    }
}

} // namespace
