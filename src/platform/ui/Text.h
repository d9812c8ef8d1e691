#pragma once

#include "platform/ui/Graphic.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/TextTextureCache.h"

#include <string>
#include <string_view>

namespace updraft {

// A label: text in one of the interface's faces, with markup (colour, bold, size, inline
// sprites, links) unless richText is off. Its layout is kept until the text, a setting or
// the rectangle changes, so an unchanged label costs only its draw.
class Text : public Graphic {
public:
    FontFace font = FontFace::Text;
    FontFace boldFont = FontFace::TextBold;
    float fontSize = 48; // canvas units
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool wrap = true;
    bool bestFit = false; // shrink (down to minSize) until the text fits the rectangle
    float minSize = 10;
    float lineSpacing = 1;
    bool richText = true;
    // A ring of outlineColor around the glyphs, outlineWidth canvas units wide (0: none), so
    // the label reads on any ground; a drop of the same shape shadowDistance units below it.
    float outlineWidth = 0;
    Color outlineColor = Color::fromHex(0x000E3F);
    float shadowDistance = 0;
    Color shadowColor{0, 0.055f, 0.247f, 0.35f};

    const std::string& text() const { return content; }
    void setText(std::string_view value);

    // The link under a screen point: its index, or -1.
    int findIntersectingLink(Vec2 screenPoint);
    // The id of a link (the value of its <link="…"> tag); "" for an index out of range.
    std::string linkId(int index) const;
    // The size the text takes at the current settings, and the font size best fit chose.
    Vec2 preferredSize();
    float shownFontSize();

    void draw(UiPainter& painter, float alpha) override;
    const TextLayoutResult& layout();

private:
    struct Key {
        uint64_t version;
        FontFace font, boldFont;
        float fontSize, minSize, lineSpacing;
        TextAnchor alignment;
        bool wrap, bestFit, richText;
        float width, height, scale;
        bool operator==(const Key&) const = default;
    };
    Key currentKey() const;
    void drawSprite(UiPainter& painter, const PlacedRun& run, Color color);

    std::string content;
    uint64_t version = 0;
    RichText parsed;
    bool parsedValid = false;
    TextLayoutResult laidOut;
    float fitSize = 0;
    Key laidOutKey{};
    bool layoutValid = false;
};

} // namespace updraft
