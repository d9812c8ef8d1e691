#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Texture.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "support/EngineHarness.h"
#include "support/OffscreenDisplay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace updraft;
using updraft::test::EngineHarness;
using updraft::test::OffscreenDisplay;

namespace {

constexpr int screenWidth = 360, screenHeight = 480;

// A picture whose every quarter is its own colour, so a turn and a mirror tell apart:
// upper left red, upper right green, lower left blue, lower right yellow.
std::shared_ptr<Texture> quarters() {
    constexpr int size = 32;
    std::vector<uint8_t> rgba(size * size * 4, 255);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            uint8_t* p = &rgba[static_cast<size_t>((y * size + x) * 4)];
            bool left = x < size / 2, top = y < size / 2;
            Color c =
                top ? (left ? Color{1, 0, 0, 1} : Color{0, 1, 0, 1}) : (left ? Color{0, 0, 1, 1} : Color{1, 1, 0, 1});
            p[0] = static_cast<uint8_t>(c.r * 255);
            p[1] = static_cast<uint8_t>(c.g * 255);
            p[2] = static_cast<uint8_t>(c.b * 255);
        }
    return Texture::fromPixels(size, size, rgba.data(), "quarters");
}

// One frame holding what turned drawing meets: interface pictures and labels turned by a
// quarter either way, by a half and by an eighth, mirrored, and the world's sprites the same.
void buildTurnedFrame() {
    auto& cameraObject = GameObject::create("Main Camera");
    cameraObject.setTag("MainCamera");
    cameraObject.transform().setPosition({0, 0, -10});
    Camera& camera = cameraObject.addComponent<Camera>();
    camera.setOrthographicSize(4); // 8 units over 480 pixels
    camera.setBackgroundColor(Color::fromHex(0x203050));

    auto picture = quarters();
    struct Turn {
        float degrees;
        float mirror; // -1: mirrored left to right
    };
    const Turn turns[] = {{90, 1}, {-90, 1}, {180, 1}, {45, 1}, {0, -1}, {90, -1}};
    for (int i = 0; i < 6; ++i) {
        auto& sprite = GameObject::create("Sprite" + std::to_string(i));
        sprite.transform().setPosition({-2.0f + 0.8f * static_cast<float>(i), -2.8f, 0});
        sprite.transform().setLocalRotation(turns[i].degrees);
        sprite.transform().setLocalScale({turns[i].mirror * 0.6f, 0.6f, 1});
        sprite.addComponent<SpriteRenderer>(Sprite::of(picture, 32));
    }

    auto& canvasObject = GameObject::create("Canvas");
    canvasObject.addComponent<RectTransform>();
    canvasObject.addComponent<Canvas>();
    for (int i = 0; i < 6; ++i) {
        float column = static_cast<float>(i % 3), row = static_cast<float>(i / 3);
        auto& slot = GameObject::create("Slot" + std::to_string(i), &canvasObject.transform());
        auto& slotRect = slot.addComponent<RectTransform>();
        slotRect.setSizeDelta({300, 300});
        slotRect.setAnchoredPosition({-330 + 330 * column, 520 - 420 * row});
        slot.transform().setLocalRotation(turns[i].degrees);
        slot.transform().setLocalScale({turns[i].mirror, 1, 1});
        auto& image = GameObject::create("Image", &slot.transform());
        auto& imageRect = image.addComponent<RectTransform>();
        imageRect.setSizeDelta({140, 140});
        imageRect.setAnchoredPosition({0, 70});
        image.addComponent<Image>().sprite = Sprite::of(picture);
        auto& caption = GameObject::create("Text", &slot.transform());
        auto& captionRect = caption.addComponent<RectTransform>();
        captionRect.setSizeDelta({260, 110});
        captionRect.setAnchoredPosition({0, -70});
        Text& text = caption.addComponent<Text>();
        text.font = FontFace::TitleHeavy;
        text.fontSize = 90;
        text.outlineWidth = 6;
        text.setText("+150");
    }
}

// The frame as drawn, a row of pixels at a time from the top.
std::vector<Color> drawnFrame(OffscreenDisplay::Renderer renderer, std::string* name) {
    EngineHarness h;
    OffscreenDisplay screen{screenWidth, screenHeight, renderer};
    *name = screen.rendererName();
    buildTurnedFrame();
    h.step(2);
    return screen.picture();
}

// The mean colour of a square of pixels.
Color cellColour(const std::vector<Color>& frame, int left, int top, int size) {
    Color sum{0, 0, 0, 0};
    for (int y = top; y < top + size; ++y)
        for (int x = left; x < left + size; ++x) {
            const Color& c = frame[static_cast<size_t>(y * screenWidth + x)];
            sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b, sum.a + c.a};
        }
    float n = static_cast<float>(size * size);
    return {sum.r / n, sum.g / n, sum.b / n, sum.a / n};
}

} // namespace

// Headless pictures draw with SDL's software renderer, the window with an accelerated one:
// turned and mirrored pictures and labels must come out the same through both, square by
// square (a mirrored label differs in most of its squares, edge smoothing in none).
TEST(TurnedDrawing, theSoftwareRendererDrawsTurnedAndMirroredArtAsTheWindowsRendererDoes) {
    std::string softwareName, windowName;
    std::vector<Color> software = drawnFrame(OffscreenDisplay::Renderer::Software, &softwareName);
    std::vector<Color> window = drawnFrame(OffscreenDisplay::Renderer::Window, &windowName);
    ASSERT_EQ(softwareName, "software");
    if (windowName == "software") GTEST_SKIP() << "no accelerated renderer on this machine's offscreen driver";
    ASSERT_EQ(software.size(), window.size());

    constexpr int cell = 6;
    int differing = 0, compared = 0;
    std::string where;
    for (int top = 0; top + cell <= screenHeight; top += cell)
        for (int left = 0; left + cell <= screenWidth; left += cell) {
            Color a = cellColour(software, left, top, cell), b = cellColour(window, left, top, cell);
            ++compared;
            if (test::nearColor(a, b, 0.2f)) continue;
            if (++differing <= 8) where += " (" + std::to_string(left) + ", " + std::to_string(top) + ")";
        }
    EXPECT_LE(differing, compared / 200) << differing << " of " << compared << " squares differ between the "
                                         << softwareName << " and the " << windowName
                                         << " renderer, from the top left at" << where;
}
