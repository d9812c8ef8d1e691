// Names in any script the rule takes are drawn: the profile as it shows a player's name,
// looked at in pixels.
#include "boot/PersistentObjects.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/io/Preferences.h"
#include "platform/render/Font.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "scenes/Scenes.h"
#include "support/EngineHarness.h"
#include "support/OffscreenDisplay.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace updraft;

namespace {

// Pixel counts for one label. A pixel may add to one of the two, or to neither.
struct Ink {
    int white = 0;     // glyph pixels of the white name
    int colourful = 0; // red and orange pixels: the balloon and the rocket's colours
};

struct NameGlyphs : ::testing::Test {
    test::EngineHarness harness;
    // Held by pointer so that it is made in the constructor's body, after the game's content is
    // registered, and not along with the members.
    std::unique_ptr<test::OffscreenDisplay> screen;

    NameGlyphs() {
        registerGameContent();
        PersistentObjects::ensure();
        screen = std::make_unique<test::OffscreenDisplay>(540, 960);
    }
    // The pixels of the profile's name label, wherever the screen places it, with `name` stored.
    Ink drawn(const std::string& name) {
        // Stored before the scene loads, so that the profile finds it when it fills its label.
        Preferences::device().setString("name", name);
        harness.loadScene("Profile");
        harness.step(3);
        // Should several active texts show the name, the last one found is measured.
        Text* label = nullptr;
        for (Text* text : harness.engine().findObjectsOfType<Text>())
            if (text->text() == name && text->gameObject().activeInHierarchy()) label = text;
        EXPECT_NE(label, nullptr) << "the profile shows the name";
        if (!label) return {};
        // Corners 0 and 2 lie opposite each other, so the loops below cover the label's whole box,
        // background included.
        auto corners = label->getComponent<RectTransform>()->worldCorners();
        Ink ink;
        for (int y = static_cast<int>(corners[0].y); y < static_cast<int>(corners[2].y); ++y)
            for (int x = static_cast<int>(corners[0].x); x < static_cast<int>(corners[2].x); ++x) {
                Color c = screen->pixel(x, y);
                // The limit of 0.75 also takes in smoothed edges that are nearly white, but not
                // dimmer pixels.
                if (c.r > 0.75f && c.g > 0.75f && c.b > 0.75f) ++ink.white;
                // White (1, 1, 1) has a red lead over blue of 0 and is not counted; an orange (1,
                // 0.6, 0) has a lead of 1 and is.
                if (c.r > 0.6f && c.r - c.b > 0.3f) ++ink.colourful;
            }
        return ink;
    }
};

TEST_F(NameGlyphs, cjkAndColourEmojiAreDrawnBesideLatin) {
    const Ink latin = drawn("Zo\xC3\xAB");
    const Ink withCjk = drawn("Zo\xC3\xAB \xE6\x97\xA5\xE6\x9C\xAC");
    const Ink all = drawn("\xF0\x9F\x8E\x88Zo\xC3\xAB \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x9A\x80");
    ASSERT_GT(latin.white, 200) << "the Latin name draws its strokes";
    // Relative to the Latin part, so it holds at any font size: if that draws 400 white pixels,
    // the longer name must draw more than 600.
    EXPECT_GT(withCjk.white - latin.white, latin.white / 2) << "the two CJK characters draw their strokes";
    EXPECT_EQ(latin.colourful, 0);
    EXPECT_GT(all.colourful, 300) << "the emoji keep their own colours under the white tint";
    EXPECT_GT(all.white, latin.white);
}

TEST_F(NameGlyphs, fallbackFacesOpenOnlyWhenACharacterNeedsThem) {
    // The count may already be above zero from an earlier test, so only its change is checked.
    const size_t before = Font::openedFallbacks();
    drawn("Ann Lee");
    EXPECT_EQ(Font::openedFallbacks(), before) << "a Latin name opens no other face";
    drawn("\xE0\xB8\xAA\xE0\xB8\xA7\xE0\xB8\xB1\xE0\xB8\xAA\xE0\xB8\x94\xE0\xB8\xB5"); // Thai
    EXPECT_GT(Font::openedFallbacks(), before);
}

TEST_F(NameGlyphs, aRunOfAnotherFaceTakesOnlyItsOwnCharacters) {
    Font& font = Font::get(FontFace::Text, 60);
    const std::string family = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";
    // Drawn one by one, the joined pictures would measure wider than a single one.
    EXPECT_EQ(font.measure(family).x, font.measure("\xF0\x9F\x8E\x88").x) << "a joined emoji sequence is one picture";
    EXPECT_EQ(font.measure(family + " family").x, font.measure(family).x + font.measure(" family").x)
        << "the blank after an emoji is the text's own";
    const std::string arabic = "\xD9\x86\xD8\xA7\xD8\xB5\xD8\xB1 \xD8\xB9\xD9\x84\xD9\x8A";
    // Checks only that a run in this script has a width.
    EXPECT_GT(font.measure(arabic).x, 0);
}

} // namespace
