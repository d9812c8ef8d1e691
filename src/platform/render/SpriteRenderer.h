#pragma once

#include "platform/render/Renderer.h"
#include "platform/render/Sprite.h"
#include "platform/render/Tintable.h"

#include <array>
#include <optional>

namespace updraft {

// Draws a sprite at its object's transform: the pivot sits on the object's position, the
// picture turns with its rotation and stretches with its scale (a negative scale mirrors it).
// The colour multiplies the art and the material's tint.
class SpriteRenderer : public Renderer, public Tintable {
public:
    SpriteRenderer() = default;
    explicit SpriteRenderer(Sprite sprite, Color color = Color::white()) : picture(std::move(sprite)), tint(color) {}

    const Sprite& sprite() const { return picture; }
    void setSprite(Sprite sprite) { picture = std::move(sprite); }
    Color color() const override { return tint; }
    void setColor(Color value) override { tint = value; }
    // The picture stretched to this world size instead of its own (backgrounds that must fit a
    // section exactly); nullopt: the sprite's own size.
    std::optional<Vec2> drawSize() const { return stretchedSize; }
    void setDrawSize(std::optional<Vec2> size) { stretchedSize = size; }
    bool flipX() const { return mirrorX; }
    void setFlipX(bool value) { mirrorX = value; }
    bool flipY() const { return mirrorY; }
    void setFlipY(bool value) { mirrorY = value; }

    Rect worldBounds() const override;
    void draw(DrawContext& context, const WorldView& view) override;
    PixelRect opaqueArea(const DrawContext& context, const WorldView& view) const override;

private:
    // World corners of the picture: lower-left, lower-right, upper-right, upper-left of the art.
    std::array<Vec2, 4> worldCorners() const;
    std::array<Vec2, 4> screenCorners(const WorldView& view) const;

    Sprite picture;
    Color tint = Color::white();
    std::optional<Vec2> stretchedSize;
    bool mirrorX = false;
    bool mirrorY = false;
};

} // namespace updraft
