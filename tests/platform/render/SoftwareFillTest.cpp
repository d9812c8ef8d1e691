#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Texture.h"
#include "support/EngineHarness.h"
#include "support/OffscreenDisplay.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace updraft;
using updraft::test::EngineHarness;
using updraft::test::nearColor;
using updraft::test::OffscreenDisplay;

namespace {

// The software renderer's short cuts (stretched copies kept from frame to frame, opaque
// pictures copied unblended and tinted once, no clear under an opaque sky) must draw exactly
// the pixels of SDL's own scaled, blended copies. A 200 x 100 screen showing the world from
// (-2, -1) to (2, 1): 50 pixels per unit.
struct SoftwareFill : ::testing::Test {
    EngineHarness h;
    OffscreenDisplay screen{200, 100};
    Camera* camera = nullptr;

    void SetUp() override {
        auto& object = h.object("Main Camera");
        object.transform().setPosition({0, 0, -10});
        camera = &object.addComponent<Camera>();
        camera->setOrthographicSize(1);
        camera->setBackgroundColor(Color::fromHex(0x102030));
    }

    // A small picture of distinct colours (stretching blends them), opaque or with an alpha
    // that falls off from one corner.
    static std::shared_ptr<Texture> pattern(int width, int height, bool opaque) {
        std::vector<uint8_t> rgba;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                rgba.push_back(static_cast<uint8_t>(40 + 200 * x / width));
                rgba.push_back(static_cast<uint8_t>(30 + 220 * y / height));
                rgba.push_back(static_cast<uint8_t>((x * 53 + y * 97) % 256));
                rgba.push_back(opaque ? 255 : static_cast<uint8_t>(255 - 230 * (x + y) / (width + height)));
            }
        return Texture::fromPixels(width, height, rgba.data());
    }

    SpriteRenderer& picture(const char* name, std::shared_ptr<Texture> texture, Vec3 at, Vec2 size) {
        auto& object = h.object(name);
        object.transform().setPosition(at);
        auto& sprite = object.addComponent<SpriteRenderer>(Sprite::of(std::move(texture), 10));
        sprite.setDrawSize(size);
        return sprite;
    }

    std::vector<uint32_t> pixels() const {
        std::vector<uint32_t> all;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 200; ++x) {
                Color c = screen.pixel(x, y);
                auto byte = [](float v) { return static_cast<uint32_t>(v * 255.0f + 0.5f); };
                all.push_back(byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b));
            }
        return all;
    }
};

size_t differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    size_t count = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) count += a[i] != b[i];
    return count;
}

// Frame 1 draws the usual way; frame 2 from stretched copies; frame 3 also with the sky
// tinted once. A sky wider and taller than the screen, tinted by its material, with a
// see-through picture partly off the screen and mirrored over it.
TEST_F(SoftwareFill, keptCopiesDrawTheSamePixelsAsSdlsOwnScaledCopies) {
    auto tint = std::make_shared<Material>("Sky", Color{0.8f, 0.6f, 0.9f, 1});
    picture("Sky", pattern(7, 13, true), {0.13f, -0.07f, 1}, {4.6f, 2.5f}).setMaterial(tint);
    auto& cloud = picture("Cloud", pattern(9, 5, false), {-1.9f, 0.4f, 0}, {1.7f, 0.9f});
    cloud.transform().setLocalScale({-1, 1, 1});
    cloud.setColor({1, 0.9f, 0.8f, 0.85f});

    h.step();
    const std::vector<uint32_t> usual = pixels();
    h.step();
    EXPECT_EQ(differing(usual, pixels()), 0u) << "stretched copies";
    h.step();
    EXPECT_EQ(differing(usual, pixels()), 0u) << "the sky tinted once";
    tint->setColor({0.5f, 0.7f, 0.4f, 1});
    h.step();
    EXPECT_NE(differing(usual, pixels()), 0u) << "a new tint shows at once";
}

// The clear is left out only where opaque pictures cover every pixel: a sky over the upper
// half leaves the lower half to the camera's colour, which follows it from frame to frame.
TEST_F(SoftwareFill, whatNoOpaquePictureCoversIsClearedEveryFrame) {
    picture("Half sky", pattern(7, 13, true), {0, 0.5f, 1}, {4.2f, 1.0f});
    h.step(3);
    EXPECT_TRUE(nearColor(screen.pixel(100, 10), Color::fromHex(0x102030)));
    camera->setBackgroundColor(Color::fromHex(0xC04020));
    h.step();
    EXPECT_TRUE(nearColor(screen.pixel(100, 10), Color::fromHex(0xC04020)));
    EXPECT_FALSE(nearColor(screen.pixel(100, 90), Color::fromHex(0xC04020)));
}

} // namespace
