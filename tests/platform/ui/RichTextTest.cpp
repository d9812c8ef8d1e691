/*
 * Checks how marked-up text becomes spans and how the laid-out result answers questions about
 * links and size. The parser tests work on strings alone: recognised tags turn into span
 * properties, while text that doesn't form a valid tag stays visible. The Text tests need a canvas
 * and a layout pass first, because link positions and wrapping depend on the rectangle.
 */
#include "UiTestScene.h"

#include "platform/ui/RichTextParser.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

using namespace updraft;

namespace {

TEST(RichText, spritesColoursBoldAndLinks) {
    RichText t = parseRichText("<sprite index=0 color=\"#1CEBFF\"> 120 <b>gems</b> <link=\"id_1\">Terms</link>");
    // The spans are the sprite, " 120 ", "gems", the single space after it, and "Terms". The size
    // is asserted because the lines below index into the list.
    ASSERT_EQ(t.spans.size(), 5u);
    EXPECT_EQ(t.spans[0].sprite, 0);
    EXPECT_TRUE(t.spans[0].hasColor);
    EXPECT_EQ(t.spans[0].color, Color::fromHex(0x1CEBFF));
    EXPECT_EQ(t.spans[1].text, " 120 ");
    EXPECT_TRUE(t.spans[2].bold);
    EXPECT_EQ(t.spans[2].text, "gems");
    // A span stores its link as an index into `links`, where the id itself is kept.
    EXPECT_EQ(t.spans[4].link, 0);
    EXPECT_EQ(t.links, (std::vector<std::string>{"id_1"}));
}

TEST(RichText, malformedAndUnknownMarkupStaysAsText) {
    struct Case {
        const char* markup;
        const char* shown;
    };
    const Case cases[] = {
        {"a < b", "a < b"},                                             // a lone angle bracket
        {"<color=#12>x</color>", "<color=#12>x</color>"},               // a colour too short
        {"<blink>x</blink>", "<blink>x</blink>"},                       // an unknown tag
        {"x</b>", "x</b>"},                                             // a closing tag never opened
        {"<b>never closed", "never closed"},                            // runs to the end
        {"<sprite index=x>", "<sprite index=x>"},                       // not a number
        {"<b><color=#FF0000>red bold</b> red</color>", "red bold red"}, // crossed nesting
        {"<<b>>", "<>"},
        {"<size=0>zero</size>", "<size=0>zero</size>"},
    };
    // In "<<b>>" the outer brackets are plain text around a valid opening tag, so "<>" is left.
    for (const Case& c : cases) EXPECT_EQ(stripRichText(c.markup), c.shown) << c.markup;
    // Closing bold while the colour is still open starts a new span: "red bold" has both
    // properties and " red" has the colour alone.
    RichText crossed = parseRichText("<b><color=#FF0000>red bold</b> red</color>");
    ASSERT_EQ(crossed.spans.size(), 2u);
    EXPECT_TRUE(crossed.spans[0].bold);
    EXPECT_FALSE(crossed.spans[1].bold);
    EXPECT_TRUE(crossed.spans[1].hasColor) << "closing the bold keeps the colour opened inside it";
}

TEST(RichText, linkHitTestFindsTheLinkUnderThePoint) {
    test::UiFixture ui;
    auto& object = ui.element<Text>("Legal", ui.canvasObject.transform(), {0, 0}, {1000, 200});
    auto& text = *object.getComponent<Text>();
    text.fontSize = 50;
    text.alignment = TextAnchor::MiddleLeft;
    text.setText("I accept the <link=\"id_1\">Terms</link> and the <link=\"id_2\">Privacy Policy</link>");
    ui.layout();
    const auto& runs = text.layout().runs;
    // Finds the first run carrying this link index and returns the world position of its middle;
    // -1 picks a run of plain text.
    auto centreOf = [&](int link) {
        for (auto& run : runs)
            if (run.link == link) {
                Rect r = text.rectTransform().rect();
                // Runs count y downwards from the top of the rectangle, while the rectangle's own
                // y points up, so the run's offset and half its height are taken off the top edge.
                Vec3 p{r.x + run.x + run.width / 2, r.y + r.height - run.y - run.height / 2, 0};
                return text.transform().transformPoint(p).xy();
            }
        // This point is outside the text's rectangle, so a link that was not laid out makes the
        // checks below fail.
        return Vec2{-1, -1};
    };
    int first = text.findIntersectingLink(centreOf(0));
    int second = text.findIntersectingLink(centreOf(1));
    EXPECT_EQ(text.linkId(first), "id_1");
    EXPECT_EQ(text.linkId(second), "id_2");
    EXPECT_EQ(text.findIntersectingLink(centreOf(-1)), -1) << "plain text is no link";
    EXPECT_EQ(text.linkId(7), "");
}

TEST(Text, wrapsToTheRectangleAndBestFitShrinks) {
    test::UiFixture ui;
    auto& object = ui.element<Text>("Message", ui.canvasObject.transform(), {0, 0}, {400, 100});
    auto& text = *object.getComponent<Text>();
    text.fontSize = 60;
    text.setText("Not enough gems for this skin yet");
    ui.layout();
    EXPECT_LE(text.preferredSize().x, 400.5f);
    EXPECT_GT(text.preferredSize().y, 100) << "several lines at size 60";
    // The size checks that follow run without another layout() call, so the shown size and the
    // preferred size must react to the new settings by themselves.
    text.bestFit = true;
    text.minSize = 12;
    EXPECT_LT(text.shownFontSize(), 60);
    EXPECT_LE(text.preferredSize().y, 100.5f);
}

} // namespace
