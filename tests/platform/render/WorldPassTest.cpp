/*
 * Draws small scenes into an offscreen screen and checks the colours of single pixels, covering
 * background, tint, materials, draw order, mirroring, passes, text and screenshots. The fixture
 * sets up a camera with round numbers, so a world point maps to a pixel that can be worked out by
 * hand. Tests change the scene, step the engine to draw a frame and then read it back, because a
 * change shows in the pixels only after the next step.
 */
#include "platform/render/Camera.h"
#include "platform/render/DrawContext.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Texture.h"
#include "platform/render/WorldText.h"
#include "support/EngineHarness.h"
#include "support/OffscreenDisplay.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <vector>

using namespace updraft;
using updraft::test::EngineHarness;
using updraft::test::nearColor;
using updraft::test::OffscreenDisplay;

namespace {

constexpr Color sky = Color::fromHex(0x87CEEB);

// A 200 x 100 screen showing the world from (-2, -1) to (2, 1): 50 pixels per unit.
struct WorldPass : ::testing::Test {
    EngineHarness h;
    OffscreenDisplay screen{200, 100};
    Camera* camera = nullptr;

    void SetUp() override {
        auto& object = h.object("Main Camera");
        object.setTag("MainCamera");
        object.transform().setPosition({0, 0, -10});
        camera = &object.addComponent<Camera>();
        camera->setOrthographicSize(1);
        camera->setBackgroundColor(sky);
    }

    // A sprite one world unit square made of one plain colour.
    SpriteRenderer& square(const char* name, Vec3 at, Color color = Color::white()) {
        auto& object = h.object(name);
        object.transform().setPosition(at);
        // The second argument of Sprite::of is in pixels per unit: the 8 x 8 texture used further
        // down comes out as 8 / 4 = 2 units wide.
        return object.addComponent<SpriteRenderer>(Sprite::of(Texture::white(), 4), color);
    }
    // Colour at a world point.
    Color at(Vec2 world) {
        // Reads the frame drawn last, so step first. World x -1 gives (-1 + 2) * 50 = column 50.
        // The casts cut off fractions, so points on the edge of a shape are a poor choice.
        Vec3 p = camera->worldToScreenPoint(Vec3(world));
        return screen.pixel(static_cast<int>(p.x), static_cast<int>(p.y));
    }
};

TEST_F(WorldPass, clearsWithTheCameraColourAndDrawsTintedSprites) {
    square("Red", {-1, 0, 0}, {1, 0, 0, 1});
    h.step();
    EXPECT_TRUE(nearColor(at({-1, 0}), {1, 0, 0, 1}));
    EXPECT_TRUE(nearColor(at({1, 0}), sky));
    camera->setBackgroundColor(Color::black());
    h.step();
    EXPECT_TRUE(nearColor(at({1, 0}), Color::black()));
}

TEST_F(WorldPass, oneMaterialChangeRecoloursEverySpriteThatSharesIt) {
    auto obstacles = std::make_shared<Material>("Obstacles", Color{0, 1, 0, 1});
    auto& a = square("A", {-1, 0, 0});
    // Both squares are white, so the colour read back is the material's own.
    auto& b = square("B", {1, 0, 0}, {1, 1, 1, 1});
    a.setMaterial(obstacles);
    b.setMaterial(obstacles);
    h.step();
    EXPECT_TRUE(nearColor(at({-1, 0}), {0, 1, 0, 1}));
    obstacles->setColor({0, 0, 1, 1});
    h.step();
    EXPECT_TRUE(nearColor(at({-1, 0}), {0, 0, 1, 1}));
    EXPECT_TRUE(nearColor(at({1, 0}), {0, 0, 1, 1}));
    // A material told to tint with a named property follows that property instead.
    obstacles->setTintProperty("_EmisColor");
    // The plain colour is still blue from above, so red can only come from the named property.
    obstacles->setColor("_EmisColor", {1, 0, 0, 1});
    h.step();
    EXPECT_TRUE(nearColor(at({1, 0}), {1, 0, 0, 1}));
}

TEST_F(WorldPass, sortingOrderDecidesWhatIsOnTopThenDepthThenAge) {
    // Top is created first, so by age alone it would lie beneath Bottom. That lets the order of 5
    // prove itself, and the reset to 0 then shows the age rule.
    auto& top = square("Top", {0, 0, 0}, {1, 0, 0, 1});
    auto& bottom = square("Bottom", {0, 0, 0}, {0, 0, 1, 1});
    top.setSortingOrder(5);
    h.step();
    EXPECT_TRUE(nearColor(at({0, 0}), {1, 0, 0, 1})) << "the higher order wins although it is older";
    top.setSortingOrder(0);
    h.step();
    EXPECT_TRUE(nearColor(at({0, 0}), {0, 0, 1, 1})) << "equal orders: the newer one is drawn later";
    // The camera stands at z -10 and looks towards larger z, so Bottom is now 11 units away
    // against 10 for Top. Depth outranks age here, since Bottom is still the newer one.
    bottom.transform().setPosition({0, 0, 1});
    h.step();
    EXPECT_TRUE(nearColor(at({0, 0}), {1, 0, 0, 1})) << "equal orders: the farther one is drawn first";
}

TEST_F(WorldPass, negativeScaleMirrorsAndRotationTurnsTheArt) {
    // Left half red, right half blue.
    std::vector<uint8_t> rgba(8 * 8 * 4, 255);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            // Rows follow one another with four bytes a pixel: x 3, y 1 starts at byte (8 + 3) * 4
            // = 44.
            uint8_t* p = &rgba[(y * 8 + x) * 4];
            p[0] = x < 4 ? 255 : 0;
            p[1] = 0;
            p[2] = x < 4 ? 0 : 255;
        }
    auto halves = Texture::fromPixels(8, 8, rgba.data());
    auto& object = h.object("Halves");
    auto& sprite = object.addComponent<SpriteRenderer>(Sprite::of(halves, 4)); // 2 x 2 units
    h.step();
    // The art spans x -1 to 1, so both samples lie in the middle of a half, well away from the
    // seam where the colours meet.
    EXPECT_TRUE(nearColor(at({-0.5f, 0}), {1, 0, 0, 1}, 0.1f));
    EXPECT_TRUE(nearColor(at({0.5f, 0}), {0, 0, 1, 1}, 0.1f));

    object.transform().setLocalScale({-1, 1, 1});
    h.step();
    EXPECT_TRUE(nearColor(at({-0.5f, 0}), {0, 0, 1, 1}, 0.1f));
    EXPECT_TRUE(nearColor(at({0.5f, 0}), {1, 0, 0, 1}, 0.1f));

    // The mirroring is undone first, otherwise it would swap the colours that the rotation is
    // judged by.
    object.transform().setLocalScale({1, 1, 1});
    // A positive angle turns counter-clockwise, which carries the point (-0.5, 0) to (0, -0.5).
    object.transform().setLocalRotation(90); // the left half now points down
    h.step();
    EXPECT_TRUE(nearColor(at({0, -0.5f}), {1, 0, 0, 1}, 0.1f));
    EXPECT_TRUE(nearColor(at({0, 0.5f}), {0, 0, 1, 1}, 0.1f));
    (void)sprite;
}

TEST_F(WorldPass, laterPassesDrawOverTheWorld) {
    square("Red", {0, 0, 0}, {1, 0, 0, 1});
    // The rectangle covers the screen's corner up to pixel 10, so pixel (5, 5) lies in it while
    // the world's origin, at pixel (100, 50), does not. One frame thus shows both the overlay and
    // the world it left alone.
    RenderSystem::addPass("Overlay", RenderSystem::uiPassOrder, [](DrawContext& context) {
        context.fillRect({0, 0, 10, 10}, {0, 1, 0, 1});
    });
    h.step();
    // The pass was registered through a static call and not through the fixture's harness, so the
    // test takes it out itself once the frame is drawn.
    RenderSystem::removePass("Overlay");
    EXPECT_TRUE(nearColor(screen.pixel(5, 5), {0, 1, 0, 1}));
    EXPECT_TRUE(nearColor(at({0, 0}), {1, 0, 0, 1}));
}

TEST_F(WorldPass, worldTextDrawsInItsMaterialsColourAboveLowerSortingOrders) {
    auto& backdrop = square("Backdrop", {0, 0, 0}, {0, 0, 1, 1});
    // Four by two units fill the whole view, so blue lies behind every sample and red can only be
    // text.
    backdrop.transform().setLocalScale({4, 2, 1});
    auto& object = h.object("Near Miss");
    auto& text = object.addComponent<WorldText>("+5", FontFace::TitleHeavy);
    text.setLineHeight(1.5f);
    text.setSortingOrder(1000);
    auto palette = std::make_shared<Material>("Text", Color{1, 0, 0, 1});
    text.setMaterial(palette);
    h.step();
    Rect bounds = text.worldBounds();
    EXPECT_NEAR(bounds.height, 1.5f, 1e-4f);
    EXPECT_GT(bounds.width, 0.5f);
    EXPECT_NEAR(bounds.x + bounds.width / 2, 0, 1e-4f) << "centred on its object";
    // Somewhere along the middle of the line a glyph covers the backdrop in full red.
    auto redAlongMiddle = [&] {
        int hits = 0;
        // A step of 0.02 units is one pixel at 50 pixels per unit, so each column under the text
        // is looked at about once. The lambda reads the bounds taken for "+5", also after the text
        // has grown.
        for (float x = bounds.x; x < bounds.x + bounds.width; x += 0.02f)
            hits += nearColor(at({x, 0}), {1, 0, 0, 1}, 0.05f) ? 1 : 0;
        return hits;
    };
    EXPECT_GT(redAlongMiddle(), 3);
    text.setText("+55");
    // No step lies between the two calls, so the bounds have to follow the new text at once and
    // not wait for a frame.
    EXPECT_GT(text.worldBounds().width, bounds.width) << "a longer text is wider";
    // The backdrop has kept the default order, and the text has to fall below it to be covered
    // completely.
    text.setSortingOrder(-1);
    h.step();
    EXPECT_EQ(redAlongMiddle(), 0) << "under the backdrop now";
}

// A world text is rendered at about the pixels its line takes on the screen, so a window made
// larger renders it again rather than stretching small glyphs, and a ring follows it.
TEST_F(WorldPass, worldTextRendersAgainWhenTheWindowGrows) {
    auto& text = h.object("Hold").addComponent<WorldText>("HOLD", FontFace::TitleHeavy);
    text.setLineHeight(0.5f);
    text.setOutline(0.05f, Color::black());
    h.step();
    int small = text.renderedPixels();
    EXPECT_GE(small, 25) << "half a unit at 50 pixels a unit";
    EXPECT_LE(small, WorldText::renderPixels) << "no more than the start's size for a small line";
    // The shape stays 2 to 1, so the camera sees the same part of the world and only the density
    // changes: 400 pixels over 2 units make 200 per unit.
    screen.resize(800, 400);
    h.step();
    EXPECT_GE(text.renderedPixels(), 100) << "half a unit at 200 pixels a unit";
    EXPECT_NEAR(text.worldBounds().height, 0.5f, 1e-4f) << "its size in the world stays";
}

// A badge emptied and set back to its text (each release and press of the burner) shows the
// same pictures again instead of rendering the line anew.
TEST_F(WorldPass, aTextBlankedAndSetBackKeepsItsPicture) {
    auto& text = h.object("Badge").addComponent<WorldText>("x2", FontFace::TitleHeavy);
    h.step();
    // Only the address is kept, to tell later whether the same picture object is shown again.
    const Texture* first = text.picture().get();
    // Stops the test here, since comparing with a null pointer further down would prove nothing
    // about reuse.
    ASSERT_NE(first, nullptr);
    text.setText("");
    h.step();
    EXPECT_EQ(text.picture(), nullptr) << "a blank text shows nothing";
    text.setText("x2");
    h.step();
    EXPECT_EQ(text.picture().get(), first);
    text.setText("x3");
    h.step();
    EXPECT_NE(text.picture().get(), first) << "another text is rendered";
}

TEST_F(WorldPass, screenshotHoldsTheFrameAsDrawn) {
    square("Red", {-1, 0, 0}, {1, 0, 0, 1});
    test::TempDir dir;
    // The test does not create the "shots" folder, so saving has to cope with a folder that is not
    // there yet.
    auto file = dir / "shots" / "frame.png";
    h.step();
    ASSERT_TRUE(RenderSystem::saveScreenshot(file));
    auto shot = Texture::fromFile(file);
    ASSERT_EQ(shot->width(), 200);
    ASSERT_EQ(shot->height(), 100);
    // Texture pixels count from the top; the red square spans x 25..75 at mid-height.
    EXPECT_TRUE(nearColor(shot->pixel(50, 50), {1, 0, 0, 1}));
    // Column 150 is world x 1, which the square, ending at x -0.5, leaves to the background.
    EXPECT_TRUE(nearColor(shot->pixel(150, 50), sky));
}

} // namespace
