#include "UiTestScene.h"

#include "platform/core/PlayArea.h"
#include "platform/render/Camera.h"
#include "platform/render/Texture.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "support/OffscreenDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace updraft;

namespace {

const Color red{1, 0, 0, 1};

// Draws into a 540 × 960 offscreen display: the 1080 × 1920 reference at half scale.
struct Drawing : ::testing::Test, test::UiFixture {
    // As a member it is built after the UiFixture base and destroyed before it.
    test::OffscreenDisplay screen{540, 960};
};

TEST_F(Drawing, aFilledBarShowsOnlyItsFillAmount) {
    auto& bar = element<Image>("Bar", canvasObject.transform(), {0, 0}, {800, 100});
    auto& image = *bar.getComponent<Image>();
    image.color = red;
    image.type = Image::Type::Filled;
    image.fillAmount = 0.25f;
    h.step(1);
    // The bar spans x 70..470 on screen; a quarter of it reaches x 170.
    EXPECT_TRUE(test::nearColor(screen.pixel(100, 480), red));
    EXPECT_FALSE(test::nearColor(screen.pixel(250, 480), red));
    // The same quarter now grows from the other end: 100 of the bar's 400 pixels cover x 370..470,
    // so the pixel at 440 turns red and the one at 100 loses its colour.
    image.fillFromEnd = true;
    h.step(1);
    EXPECT_FALSE(test::nearColor(screen.pixel(100, 480), red));
    EXPECT_TRUE(test::nearColor(screen.pixel(440, 480), red));
}

TEST_F(Drawing, aSpriteIsTintedAndFadedByItsGroup) {
    // A 4 × 4 texture with four bytes a pixel, each at full value. Multiplying white by the tint
    // gives the tint itself, so the sprite must come out as pure red.
    const uint8_t white[4 * 4 * 4] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
                                      255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
                                      255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
                                      255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
    auto& panel = element<Image>("Panel", canvasObject.transform(), {0, 0}, {400, 400});
    auto& image = *panel.getComponent<Image>();
    image.sprite = Sprite::of(Texture::fromPixels(4, 4, white));
    image.color = red;
    h.step(1);
    Color before = screen.pixel(270, 480);
    EXPECT_TRUE(test::nearColor(before, red));
    // The group sits on the panel itself, so this shows that it fades its own object's image too.
    panel.addComponent<CanvasGroup>().alpha = 0;
    h.step(1);
    EXPECT_FALSE(test::nearColor(screen.pixel(270, 480), red)) << "a group at alpha 0 hides its branch";
}

TEST_F(Drawing, aCanvasInTheWorldFollowsTheCameraForDrawingAndClicks) {
    auto& cameraObject = GameObject::create("Main Camera");
    cameraObject.setTag("MainCamera");
    cameraObject.transform().setLocalPosition({0, 0, -10});
    cameraObject.addComponent<Camera>().setOrthographicSize(5); // 10 world units over 960 pixels
    auto& worldCanvas = GameObject::create("World Canvas");
    worldCanvas.addComponent<RectTransform>().setSizeDelta({400, 200});
    worldCanvas.addComponent<Canvas>().renderMode = Canvas::RenderMode::WorldSpace;
    worldCanvas.transform().setLocalPosition({2, 0, 0});
    // Scaling by 0.01 turns the 400 × 200 canvas into 4 × 2 world units around x = 2, so its left
    // edge falls on world x = 0, the middle of the screen at pixel 270.
    worldCanvas.transform().setLocalScale({0.01f, 0.01f, 1}); // 4 × 2 world units
    auto& buttonObject = element<Image, Button>("Sign", worldCanvas.transform(), {0, 0}, {400, 200});
    buttonObject.getComponent<Image>()->color = red;
    int clicks = 0;
    buttonObject.getComponent<Button>()->onClick.addListener([&] { ++clicks; });
    h.step(1);
    // x = 2 world units is 96 pixels right of the centre; the sign is 192 × 96 pixels.
    EXPECT_TRUE(test::nearColor(screen.pixel(270 + 96, 480), red));
    EXPECT_TRUE(test::nearColor(screen.pixel(270 + 96 + 90, 480 + 40), red));
    // 20 pixels left of the sign's edge, where the background must show.
    EXPECT_FALSE(test::nearColor(screen.pixel(250, 480), red));
    h.input().tap(h.frame(), {270 + 96 + 60, 480});
    // Four frames leave room for the press and the release of the tap to be handled before the
    // count is read.
    h.step(4);
    EXPECT_EQ(clicks, 1);
    // x = 210 is left of the edge at 270, so the count must stay at 1. A canvas that ignored the
    // camera for clicks could react here.
    h.input().tap(h.frame(), {270 - 60, 480});
    h.step(4);
    EXPECT_EQ(clicks, 1) << "a press beside the sign is no click";
}

} // namespace

// A nine-sliced picture is drawn in pieces that meet at fractions of a pixel; in the play area
// of a wide window (a viewport off the window's edge) and at any scale, no column of the ground
// shows between two pieces.
TEST(SlicedDrawing, thePiecesOfASlicedPictureMeetWithoutAGapInAWideWindow) {
    struct PortraitGame { // the game's play area: a 3:4 column at most, as the game sets it
        float before = PlayArea::widestAspect();
        PortraitGame() { PlayArea::setWidestAspect(3.0f / 4.0f); }
        ~PortraitGame() { PlayArea::setWidestAspect(before); }
    } portrait;
    test::UiFixture ui;
    test::OffscreenDisplay screen{1280, 720}; // a play area 540 wide from x 370
    std::vector<uint8_t> white(16 * 16 * 4, 255);
    auto& cameraObject = GameObject::create("Main Camera");
    cameraObject.setTag("MainCamera");
    cameraObject.addComponent<Camera>().setBackgroundColor(Color::black());
    for (int i = 0; i < 6; ++i) {
        // Widths and places that fall between pixels at the canvas's scale.
        float width = 301.3f + 37.7f * static_cast<float>(i);
        auto& pill = ui.element<Image>("Pill", ui.canvasObject.transform(),
                                       {-200.0f + 13.37f * static_cast<float>(i), 800.0f - 260 * static_cast<float>(i)},
                                       {width, 120});
        auto& image = *pill.getComponent<Image>();
        image.sprite = Sprite::of(Texture::fromPixels(16, 16, white.data()), 50.3f);
        image.sprite.border = {5, 0, 5, 0};
    }
    ui.h.step(2);
    std::vector<Color> frame = screen.display().readWindowPixels();
    std::vector<Image*> pills;
    ui.canvasObject.getComponentsInChildren(pills);
    ASSERT_EQ(pills.size(), 6u);
    for (Image* pill : pills) {
        auto corners = pill->rectTransform().worldCorners();
        int y = 720 - 1 - static_cast<int>((corners[0].y + corners[1].y) / 2); // from the top
        int left = static_cast<int>(std::ceil(std::min(corners[0].x, corners[1].x))) + 370 + 1;
        int right = static_cast<int>(std::floor(std::max(corners[2].x, corners[3].x))) + 370 - 1;
        ASSERT_TRUE(y >= 0 && y < 720 && left >= 370 && right < 910)
            << "the pill lies at " << left << ".." << right << ", row " << y;
        for (int x = left; x <= right; ++x)
            EXPECT_GT(frame[static_cast<size_t>(y * 1280 + x)].r, 0.9f)
                << "a gap at x " << x << " of the pill at " << left << ".." << right;
    }
}
