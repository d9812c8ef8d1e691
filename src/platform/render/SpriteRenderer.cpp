/*
 * Turns a sprite into four world corners, which give the bounds for visibility, the quad to draw
 * and the opaque area. draw() and opaqueArea() pass on the same corners, tint and blend mode, so a
 * change to one belongs in the other too.
 */
#include "SpriteRenderer.h"

#include "platform/core/Transform.h"
#include "platform/render/DrawContext.h"

#include <algorithm>

namespace updraft {

std::array<Vec2, 4> SpriteRenderer::worldCorners() const {
    Vec2 size = stretchedSize.value_or(picture.worldSize());
    // Puts the pivot at the local origin: a 2 x 1 picture with pivot 0.5, 0.5 runs from -1 to 1
    // across.
    float left = -picture.pivot.x * size.x, bottom = -picture.pivot.y * size.y;
    float right = left + size.x, top = bottom + size.y;
    // Swapping the edges after the pivot is applied mirrors the picture within the same rectangle,
    // even with the pivot off centre.
    if (mirrorX) std::swap(left, right);
    if (mirrorY) std::swap(bottom, top);
    const Affine2& m = transform().localToWorld();
    auto at = [&](float x, float y) { return m.apply({x, y, 0}).xy(); };
    return {at(left, bottom), at(right, bottom), at(right, top), at(left, top)};
}

Rect SpriteRenderer::worldBounds() const {
    auto c = worldCorners();
    // All four corners count because the object may be turned: a unit square at 45 degrees needs a
    // box about 1.41 wide.
    float minX = std::min({c[0].x, c[1].x, c[2].x, c[3].x}), maxX = std::max({c[0].x, c[1].x, c[2].x, c[3].x});
    float minY = std::min({c[0].y, c[1].y, c[2].y, c[3].y}), maxY = std::max({c[0].y, c[1].y, c[2].y, c[3].y});
    return {minX, minY, maxX - minX, maxY - minY};
}

std::array<Vec2, 4> SpriteRenderer::screenCorners(const WorldView& view) const {
    auto c = worldCorners();
    return {view.toScreen(c[0]), view.toScreen(c[1]), view.toScreen(c[2]), view.toScreen(c[3])};
}

void SpriteRenderer::draw(DrawContext& context, const WorldView& view) {
    if (!picture.texture) return;
    context.quad(*picture.texture, picture.rect, screenCorners(view), tint * materialTint(), blendMode());
}

PixelRect SpriteRenderer::opaqueArea(const DrawContext& context, const WorldView& view) const {
    if (!picture.texture) return {};
    return context.opaqueArea(*picture.texture, screenCorners(view), tint * materialTint(), blendMode());
}

} // namespace updraft
