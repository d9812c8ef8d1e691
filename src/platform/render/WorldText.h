#pragma once

#include "platform/render/Font.h"
#include "platform/render/Renderer.h"
#include "platform/render/Tintable.h"

#include <memory>
#include <string>

namespace updraft {

class Texture;

// One line of text drawn in the world at its object's transform (scaled and mirrored with
// it, not turned), centred on the object unless anchored otherwise. White glyphs multiplied by
// the colour and the material's tint, drawn by sorting order like sprites.
class WorldText : public Renderer, public Tintable {
public:
    enum class Anchor { Left, Centre, Right };

    WorldText() = default;
    explicit WorldText(std::string text, FontFace face = FontFace::Text) : content(std::move(text)), fontFace(face) {}

    const std::string& text() const { return content; }
    void setText(std::string value);
    FontFace face() const { return fontFace; }
    void setFace(FontFace value);
    // The height of a line in world units.
    float lineHeight() const { return height; }
    void setLineHeight(float worldUnits) { height = worldUnits; }
    Anchor anchor() const { return anchoredAt; }
    void setAnchor(Anchor value) { anchoredAt = value; }
    Color color() const override { return tint; }
    void setColor(Color value) override { tint = value; }
    // A ring of its own colour around the glyphs, `worldUnits` wide (0: none), drawn under them
    // so the text reads on any sky; the material does not tint it.
    void setOutline(float worldUnits, Color color) {
        outlineUnits = worldUnits;
        outlineTint = color;
        stale = true;
    }
    float outlineWidth() const { return outlineUnits; }
    // The pixels a line was last rendered at.
    int renderedPixels() const { return pixels; }
    Color outlineColor() const { return outlineTint; }

    Rect worldBounds() const override;
    void draw(DrawContext& context, const WorldView& view) override;

    // Glyphs are rendered at about the pixels a line takes on the screen (in steps, between
    // these bounds), then scaled to the line height: a resized window renders them again.
    static constexpr int renderPixels = 64;
    static constexpr int minRenderPixels = 16;
    static constexpr int maxRenderPixels = 256;

    // The rendered line, made again when the text, the face or the pixels changed; null for no text.
    const std::shared_ptr<Texture>& picture() const;

private:
    std::string content;
    FontFace fontFace = FontFace::Text;
    float height = 0.5f;
    Anchor anchoredAt = Anchor::Centre;
    Color tint = Color::white();
    float outlineUnits = 0;
    Color outlineTint = Color::fromHex(0x000E3F);
    mutable int pixels = renderPixels;
    mutable std::shared_ptr<Texture> rendered;
    mutable std::shared_ptr<Texture> ring;
    mutable bool stale = true;
    // What the kept pictures show.
    mutable std::string renderedContent;
    mutable int keptPixels = 0;
    mutable FontFace renderedFace{};
    mutable float renderedOutline = 0;
};

} // namespace updraft
