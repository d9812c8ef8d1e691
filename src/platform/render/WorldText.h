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

    Rect worldBounds() const override;
    void draw(DrawContext& context, const WorldView& view) override;

    // Glyphs are rendered at this many pixels a line, then scaled to the line height.
    static constexpr int renderPixels = 64;

private:
    // The rendered line, made again when the text or the face changed; null for no text.
    const std::shared_ptr<Texture>& picture() const;

    std::string content;
    FontFace fontFace = FontFace::Text;
    float height = 0.5f;
    Anchor anchoredAt = Anchor::Centre;
    Color tint = Color::white();
    mutable std::shared_ptr<Texture> rendered;
    mutable bool stale = true;
};

} // namespace updraft
