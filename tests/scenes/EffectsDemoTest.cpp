/*
 * Runs the effects scene off screen and reads pixels back to show that one shared material colours
 * both planes and text. The same scene is loaded twice to check that textures come from the cache,
 * and a separate test reads the tinted art straight from its files. World positions reach the
 * pixel checks through the main camera, so a scene with a camera has to be open before at is
 * called.
 */
#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Texture.h"
#include "platform/render/TrailRenderer.h"
#include "scenes/Scenes.h"
#include "support/EngineHarness.h"
#include "support/OffscreenDisplay.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace updraft;
using updraft::test::EngineHarness;
using updraft::test::nearColor;
using updraft::test::OffscreenDisplay;

namespace {

struct EffectsDemo : ::testing::Test {
    void SetUp() override { registerGameContent(); }
};

// Projects a world point through the main camera and reads the pixel there, with the fraction cut
// off.
Color at(OffscreenDisplay& screen, Vec2 world) {
    Vec3 p = Camera::main()->worldToScreenPoint(Vec3(world));
    return screen.pixel(static_cast<int>(p.x), static_cast<int>(p.y));
}

TEST_F(EffectsDemo, drawsTheTwoColourWorldAndRecoloursItThroughTheSharedMaterial) {
    EngineHarness h("EffectsDemo");
    OffscreenDisplay screen{540, 960};
    // One second, so that the trail has laid points and the flame has live particles.
    h.step(60);
    ASSERT_NE(Camera::main(), nullptr);
    EXPECT_TRUE(nearColor(screen.pixel(2, 2), Camera::main()->backgroundColor())) << "the clear colour";
    GameObject* trail = h.engine().find("Trail");
    ASSERT_NE(trail, nullptr);
    EXPECT_GT(trail->getComponent<TrailRenderer>()->pointCount(), 10u);
    EXPECT_GT(h.engine().find("Flame")->getComponent<ParticleSystem>()->particleCount(), 5u);

    // Every plane and the world text share the obstacle material: one change recolours them.
    GameObject* text = h.engine().find("Near Miss");
    Color obstacles = Material::shared("Obstacles")->color();
    // Samples 80 or so points along y = -4, through the text, and counts those of the expected
    // colour. Many fall between letters, so a handful of hits is enough.
    auto textHits = [&](Color expected) {
        int hits = 0;
        for (float x = -2; x < 2; x += 0.05f) hits += nearColor(at(screen, {x, -4}), expected, 0.05f) ? 1 : 0;
        return hits;
    };
    ASSERT_NE(text, nullptr);
    EXPECT_GT(textHits(obstacles), 5);
    Material::shared("Obstacles")->setColor({1, 0, 0, 1});
    // The new colour reaches the pixels only when another frame is drawn.
    h.step();
    EXPECT_EQ(textHits(obstacles), 0);
    EXPECT_GT(textHits({1, 0, 0, 1}), 5);
    // The material is shared by name, so the old colour is put back for whatever uses it next.
    Material::shared("Obstacles")->setColor(obstacles);

    test::TempDir dir;
    ASSERT_TRUE(RenderSystem::saveScreenshot(dir / "demo.png"));
    EXPECT_GT(std::filesystem::file_size(dir / "demo.png"), 1000u);
}

TEST_F(EffectsDemo, artIsLoadedOnceAndSharedByLaterLoads) {
    EngineHarness h("EffectsDemo");
    auto first = TextureCache::get("art/plane.png");
    // Taken after the get above, so the plane is already counted and the second get cannot raise
    // the number.
    size_t cached = TextureCache::size();
    h.loadScene("EffectsDemo");
    // The same pointer and an unchanged size together show that the reload added no second copy.
    EXPECT_EQ(TextureCache::get("art/plane.png"), first);
    EXPECT_EQ(TextureCache::size(), cached);
}

// Art that a material tints must carry no colour of its own.
TEST(Art, tintedArtIsGreyscale) {
    for (const char* name : {"art/plane.png", "art/hexagon.png", "art/glow.png", "art/cloud.png"}) {
        auto texture = TextureCache::get(name);
        int coloured = 0;
        // Every third pixel in both directions, about a ninth of the picture, keeps this quick.
        for (int y = 0; y < texture->height(); y += 3)
            for (int x = 0; x < texture->width(); x += 3) {
                Color c = texture->pixel(x, y);
                // Nearly clear pixels are skipped, as their colour hardly shows. Red against green
                // and green against blue suffice for grey: 0.50, 0.50, 0.53 differs by 0.03 and
                // counts as coloured.
                if (c.a > 0.05f && (std::fabs(c.r - c.g) > 0.02f || std::fabs(c.g - c.b) > 0.02f)) ++coloured;
            }
        EXPECT_EQ(coloured, 0) << name;
        EXPECT_EQ(texture->width() % 2, 0) << name << ": rasterised at twice the drawn size";
    }
}

} // namespace
