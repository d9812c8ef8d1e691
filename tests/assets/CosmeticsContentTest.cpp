/*
 * Holds the shipped cosmetics data to the enums and to contrast limits. The first four tests walk
 * Skins, Trails and ColorSets by integer index through memberCount and memberName, and match them
 * by ID or by name string to catalogue items, art files, trail looks and palettes, so a new enum
 * member fails here until its data exists. The last test leaves names aside and recomputes the
 * colours a level shows, through seen and then contrast. The catalogue, looks and palettes are
 * shared objects that these tests just read.
 */
#include "course/ColorPalleteOption.h"
#include "course/SectionLook.h"
#include "platform/render/Assets.h"
#include "player/Cosmetics.h"
#include "player/StoreCatalogue.h"
#include "run/TrailLooks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

using namespace updraft;

namespace {

// WCAG's relative luminance and contrast ratio (1 to 21).
float luminance(Color c) {
    // Undoes the sRGB curve before weighting, because the weights hold for linear light. A channel
    // of 0.5 becomes about 0.214, while values up to 0.04045 use the straight part of the curve.
    auto linear = [](float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
    return 0.2126f * linear(c.r) + 0.7152f * linear(c.g) + 0.0722f * linear(c.b);
}
float contrast(Color a, Color b) {
    float la = luminance(a), lb = luminance(b);
    // Taking the larger luminance on top makes the argument order irrelevant. The 0.05 terms keep
    // black from dividing by zero: white against black gives 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

// Obstacles must read against the sky on every sample a colour set can show; 3:1 is the usual
// floor for shapes that must be seen, kept here with a margin.
constexpr float minimumObstacleContrast = 3.5f;

// Id appears in no parameter, so callers must spell out both template arguments. The check goes
// from enum to list: it names the members that no item carries.
template <class Entry, class Id>
void expectEveryMemberOnce(const std::vector<Entry>& items) {
    std::set<Id> listed;
    for (const Entry& item : items) listed.insert(item.ID);
    for (int32_t i = 0; i < memberCount<Id>(); ++i)
        EXPECT_TRUE(listed.count(static_cast<Id>(i))) << memberName(static_cast<Id>(i)) << " has no price";
}

TEST(CosmeticsContent, everyMemberHasAPriceAndAStorePictureAndOnlyDefaultsAreFree) {
    const StoreCatalogue& catalogue = StoreCatalogue::shared();
    expectEveryMemberOnce<SkinItem, Skins>(catalogue.storeSkins.items);
    expectEveryMemberOnce<TrailItem, Trails>(catalogue.storeTrails.items);
    expectEveryMemberOnce<ColorSetItem, ColorSets>(catalogue.storeColorsets.items);
    // Takes the Item base so one lambda serves the three item types. Their ID enums differ, so the
    // caller works out isDefault and the name.
    auto check = [](const Item& item, bool isDefault, std::string_view name) {
        SCOPED_TRACE(std::string(name));
        EXPECT_TRUE(Assets::exists(item.itemImage)) << item.itemImage;
        if (isDefault) {
            EXPECT_EQ(item.itemPrice, 0);
        } else {
            EXPECT_GT(item.itemPrice, 0);
        }
    };
    for (const SkinItem& item : catalogue.storeSkins.items) {
        check(item, item.ID == Skins::MainSkin, memberName(item.ID));
        // The flag in the catalogue must agree with the name's ending: FoxShape has to be a shape
        // and Cloud must not be.
        EXPECT_EQ(item.isShape, memberName(item.ID).ends_with("Shape")) << memberName(item.ID);
    }
    for (const TrailItem& item : catalogue.storeTrails.items)
        check(item, item.ID == Trails::MainTrail, memberName(item.ID));
    for (const ColorSetItem& item : catalogue.storeColorsets.items)
        check(item, item.ID == ColorSets::MainColor, memberName(item.ID));
}

TEST(CosmeticsContent, everySkinButTheDefaultHasItsBalloonArt) {
    // Starts at 1 because value 0 is the default skin, whose picture lies elsewhere.
    for (int32_t i = 1; i < memberCount<Skins>(); ++i) {
        std::string art = "art/skins/" + std::string(memberName(static_cast<Skins>(i))) + ".png";
        EXPECT_TRUE(Assets::exists(art)) << art;
    }
}

TEST(CosmeticsContent, everyTrailHasItsLookAndItsPictures) {
    const auto& looks = sharedTrailLooks();
    for (int32_t i = 0; i < memberCount<Trails>(); ++i) {
        std::string_view name = memberName(static_cast<Trails>(i));
        auto look = std::find_if(looks.begin(), looks.end(), [&](const TrailLook& l) { return l.trail == name; });
        // Has to be an ASSERT, since the iterator is dereferenced right after. Empty art is
        // accepted there; a path that is given must exist.
        ASSERT_NE(look, looks.end()) << name << " has no look in data/trails.json";
        if (!look->art.empty()) {
            EXPECT_TRUE(Assets::exists(look->art)) << look->art;
        }
    }
    // A set of bool holds at most two values, so a size of 2 proves that both a line look and a
    // non-line look are present.
    std::set<bool> kinds;
    for (const TrailLook& look : looks) kinds.insert(look.isLine);
    EXPECT_EQ(kinds.size(), 2u) << "both line and particle trails";
}

TEST(CosmeticsContent, everyColourSetHasSeveralSamplesWhoseObstaclesReadAgainstTheSky) {
    const ColorPalleteOption& table = ColorPalleteOption::shared();
    for (int32_t i = 0; i < memberCount<ColorSets>(); ++i) {
        std::string_view name = memberName(static_cast<ColorSets>(i));
        const ColorSetData* set = table.getColor(name);
        // Stops the test on a null set, which the following lines would dereference.
        ASSERT_TRUE(set) << name << " has no samples in data/colors.json";
        EXPECT_GE(set->colorSample.size(), 4u) << name << ": a journey of several samples";
        for (size_t k = 0; k < set->colorSample.size(); ++k) {
            const ColorSample& sample = set->colorSample[k];
            EXPECT_GE(contrast(sample.obstacleColor, sample.backgroundColor), minimumObstacleContrast)
                << name << " sample " << k;
        }
    }
}

// The sky a look makes of a palette colour pair, and the obstacles' colour on it. The section
// art that the sky colour tints runs from 0.87 grey (its haze) to white.
struct SeenColours {
    Color sky, obstacle;
};
// A dark sky swaps the pair, so the obstacle takes the light colour. The sky is multiplied by
// shade and artGrey (0.8 and 0.87 give 0.696), then moved by veil towards the obstacle's own
// colour. A stronger veil therefore costs contrast, and at 1 the two would be equal.
SeenColours seen(const SkyLook& look, Color background, Color obstacle, float artGrey) {
    Color base = look.darkSky ? obstacle : background, far = look.darkSky ? background : obstacle;
    const float shade = look.shade * artGrey;
    Color sky{base.r * shade, base.g * shade, base.b * shade, 1};
    return {Color::lerp(sky, far, look.veil), far};
}

// Every level's look keeps the obstacles readable against its sky, for every colour set, at
// every sample and part way through every blend the palette can make between two samples.
TEST(CosmeticsContent, obstaclesReadAgainstEveryLevelsSkyThroughEveryBlend) {
    const ColorPalleteOption& table = ColorPalleteOption::shared();
    for (const ColorSetData& set : table.colors) {
        for (const ColorSample& sample : set.colorSample)
            EXPECT_GT(luminance(sample.backgroundColor), luminance(sample.obstacleColor))
                << set.color << ": the sky colour is the light one, so the looks can swap them";
        // The pairs include from == to and both directions. A set of four samples gives 16 pairs,
        // times 5 blends and 2 greys: 160 checks for one look.
        for (const SkyLook& look : skyLooks())
            for (const ColorSample& from : set.colorSample)
                for (const ColorSample& to : set.colorSample)
                    for (float t : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f})
                        for (float artGrey : {0.87f, 1.0f}) {
                            SeenColours c = seen(look, Color::lerp(from.backgroundColor, to.backgroundColor, t),
                                                 Color::lerp(from.obstacleColor, to.obstacleColor, t), artGrey);
                            // The floor is 3.0 here, below the 3.5 asked of raw samples, as shade,
                            // veil and blending use up some of the margin. ASSERT ends the test at
                            // the first bad combination instead of printing hundreds.
                            ASSERT_GE(contrast(c.sky, c.obstacle), 3.0f)
                                << set.color << ", look " << look.name << ", blend " << t;
                        }
    }
}

} // namespace
