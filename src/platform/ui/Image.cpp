/*
 * Turns an element's rectangle, sprite and colour into painter calls. draw() settles the tint and
 * the fitted rectangle, crops both rectangle and sprite for a straight fill, then picks one route:
 * a plain shape, a nine-slice, a single textured quad or a radial fan. Rectangles stay in the
 * element's own space until the last step, where each point goes through the transform.
 * drawSliced() is built on drawSprite(), which maps fractions of the sprite to fractions of the
 * texture through spriteUv().
 */
#include "Image.h"

#include "platform/core/GameObject.h"
#include "platform/render/Texture.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiPainter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace updraft {

void Image::draw(UiPainter& painter, float alpha) {
    Color c = color;
    // The nearest Selectable at or above this object tints only its targetGraphic, so an icon or
    // label inside the same button keeps its own colour.
    if (auto* selectable = gameObject().getComponentInParent<Selectable>();
        selectable && selectable->targetGraphic == this)
        c = c * selectable->stateTint();
    c.a *= alpha;
    if (c.a <= 0) return;
    Rect r = rectTransform().rect();
    if (sprite && preserveAspect && sprite.rect.width > 0 && sprite.rect.height > 0) {
        // The largest rectangle of the sprite's proportions is centred in the element. A 200 × 100
        // sprite in a 300 × 300 rectangle has aspect 2, so w = min(300, 600) = 300, h = 150, and y
        // moves up by 75.
        float aspect = static_cast<float>(sprite.rect.width) / static_cast<float>(sprite.rect.height);
        float w = std::min(r.width, r.height * aspect), h = w / aspect;
        r = {r.x + (r.width - w) * 0.5f, r.y + (r.height - h) * 0.5f, w, h};
    }
    Rect shown{0, 0, 1, 1}; // the part of the sprite shown, as fractions
    if (type == Type::Filled) {
        float amount = std::clamp(fillAmount, 0.0f, 1.0f);
        if (amount <= 0) return;
        if (fillMethod == FillMethod::Radial360) {
            drawRadial(painter, c);
            return;
        }
        if (fillMethod == FillMethod::Horizontal) {
            float w = r.width * amount;
            // Rectangle and sprite are cropped by the same share, so the picture is uncovered
            // rather than squeezed. With width 200 and amount 0.25 from the end, the strip is 50
            // wide, starts at x + 150 and shows the sprite from 0.75 to 1.
            r = {fillFromEnd ? r.x + r.width - w : r.x, r.y, w, r.height};
            shown = {fillFromEnd ? 1 - amount : 0, 0, amount, 1};
        } else {
            float h = r.height * amount;
            r = {r.x, fillFromEnd ? r.y + r.height - h : r.y, r.width, h};
            shown = {0, fillFromEnd ? 1 - amount : 0, 1, amount};
        }
    }
    if (!sprite) {
        painter.fillRoundedRect(transform(), r, cornerRadius, c);
    } else if (type == Type::Simple && !sprite.border.isEmpty()) {
        // Only Simple images are sliced; a Filled one with a border is cropped as a single quad.
        drawSliced(painter, r, c);
    } else {
        drawSprite(painter, r, shown, c);
    }
}

Rect Image::spriteUv() const {
    if (!sprite) return {0, 0, 1, 1};
    auto w = static_cast<float>(sprite.texture->width()), h = static_cast<float>(sprite.texture->height());
    if (w <= 0 || h <= 0) return {0, 0, 1, 1};
    const PixelRect& p = sprite.rect;
    // Sprite pixels count rows from the top while the result has a lower-left origin, so y is
    // flipped at the sprite's bottom edge. In a texture 100 high, y = 10 and height = 20 give 1 -
    // 30/100 = 0.7.
    return {static_cast<float>(p.x) / w, 1 - static_cast<float>(p.y + p.height) / h, static_cast<float>(p.width) / w,
            static_cast<float>(p.height) / h};
}

void Image::drawSprite(UiPainter& painter, Rect r, Rect part, Color c) {
    SDL_Texture* texture = sprite.texture->sdlTexture();
    if (!texture) return;
    Rect uv = spriteUv();
    // The part is a fraction of the sprite, so it is scaled and shifted into the sprite's own area
    // of the texture; neighbours in a shared texture stay out of it.
    Rect sub{uv.x + part.x * uv.width, uv.y + part.y * uv.height, part.width * uv.width, part.height * uv.height};
    const Transform& t = transform();
    // Corners run lower-left, upper-left, upper-right, lower-right. Each is transformed by itself,
    // so rotation and scale carry over to the quad.
    painter.drawTexture(texture, sub,
                        {t.transformPoint({r.x, r.y, 0}).xy(), t.transformPoint({r.x, r.y + r.height, 0}).xy(),
                         t.transformPoint({r.x + r.width, r.y + r.height, 0}).xy(),
                         t.transformPoint({r.x + r.width, r.y, 0}).xy()},
                        c);
}

void Image::drawSliced(UiPainter& painter, Rect r, Color c) {
    // Art is rasterised at twice its design size: two sprite pixels make one canvas unit.
    const float unitsPerPixel = 100.0f / sprite.pixelsPerUnit;
    const SliceBorder& b = sprite.border;
    auto fraction = [](int pixels, int of) { return of > 0 ? static_cast<float>(pixels) / static_cast<float>(of) : 0; };
    // Columns and rows of the element (canvas units) and of the sprite (fractions).
    float left = std::min(static_cast<float>(b.left) * unitsPerPixel, r.width * 0.5f);
    // Each border is capped at half the element, so opposite borders can meet but not overlap.
    // With two pixels to a unit, a 40 pixel border takes 20 units, but only 15 in an element 30
    // wide.
    float right = std::min(static_cast<float>(b.right) * unitsPerPixel, r.width * 0.5f);
    float bottom = std::min(static_cast<float>(b.bottom) * unitsPerPixel, r.height * 0.5f);
    float top = std::min(static_cast<float>(b.top) * unitsPerPixel, r.height * 0.5f);
    const float xs[4] = {r.x, r.x + left, r.x + r.width - right, r.x + r.width};
    const float ys[4] = {r.y, r.y + bottom, r.y + r.height - top, r.y + r.height};
    // The sprite's cuts are not capped like the element's: in a small element the whole border art
    // is still shown, only smaller.
    const float us[4] = {0, fraction(b.left, sprite.rect.width), 1 - fraction(b.right, sprite.rect.width), 1};
    const float vs[4] = {0, fraction(b.bottom, sprite.rect.height), 1 - fraction(b.top, sprite.rect.height), 1};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            Rect cell{xs[column], ys[row], xs[column + 1] - xs[column], ys[row + 1] - ys[row]};
            // A side without a border, or a middle squeezed to nothing, leaves an empty cell.
            if (cell.width <= 0 || cell.height <= 0) continue;
            drawSprite(painter, cell, {us[column], vs[row], us[column + 1] - us[column], vs[row + 1] - vs[row]}, c);
        }
}

void Image::drawRadial(UiPainter& painter, Color c) {
    // Clockwise from the top, as a countdown ring empties.
    Rect r = rectTransform().rect();
    Vec2 centre{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
    float amount = std::clamp(fillAmount, 0.0f, 1.0f);
    // A full turn takes 48 segments of 7.5 degrees and smaller fills take proportionally fewer:
    // 0.25 gives 12. At least two are used for tiny amounts.
    int segments = std::max(2, static_cast<int>(std::ceil(48 * amount)));
    // The centre comes first, followed by segments + 1 points along the rim.
    std::vector<Vec2> fan{transform().transformPoint({centre.x, centre.y, 0}).xy()};
    for (int i = 0; i <= segments; ++i) {
        float t = amount * static_cast<float>(i) / static_cast<float>(segments);
        // Angles start at 90 degrees, straight up. A quarter fill runs clockwise to 0 degrees, or
        // counter-clockwise to 180 with fillFromEnd. Width and height scale separately, so the rim
        // is an ellipse in an oblong rectangle.
        float angle = (90.0f + (fillFromEnd ? 360.0f * t : -360.0f * t)) * degToRad;
        Vec2 p = centre + Vec2{std::cos(angle) * r.width * 0.5f, std::sin(angle) * r.height * 0.5f};
        fan.push_back(transform().transformPoint({p.x, p.y, 0}).xy());
    }
    if (sprite) {
        // The same fan, cut out of the picture.
        SDL_Texture* texture = sprite.texture->sdlTexture();
        Rect uv = spriteUv();
        // uvs must match fan point for point, centre first, so this loop has to keep the same
        // steps and angles as the one above.
        std::vector<Vec2> uvs{{uv.x + uv.width * 0.5f, uv.y + uv.height * 0.5f}};
        for (int i = 0; i <= segments; ++i) {
            float t = amount * static_cast<float>(i) / static_cast<float>(segments);
            float angle = (90.0f + (fillFromEnd ? 360.0f * t : -360.0f * t)) * degToRad;
            uvs.push_back({uv.x + uv.width * (0.5f + 0.5f * std::cos(angle)),
                           uv.y + uv.height * (0.5f + 0.5f * std::sin(angle))});
        }
        painter.drawTexturedFan(texture, fan, uvs, c);
        return;
    }
    // The fan is convex only up to half a turn: draw it in slices from the centre.
    for (size_t i = 1; i + 1 < fan.size(); ++i) {
        const std::array<Vec2, 3> slice{fan[0], fan[i], fan[i + 1]};
        painter.fillPolygon(slice, c);
    }
}

} // namespace updraft
