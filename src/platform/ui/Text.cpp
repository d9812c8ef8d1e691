/*
 * Turns a string into placed runs of text and draws them. setText only stores the string and marks
 * it changed; the work happens in layout(), which parses the markup, has layoutText break and
 * place it, and keeps the result until a Key of its inputs differs. Drawing, measuring and link
 * lookup all call layout() first, so they share one set of runs. Runs are placed downwards from
 * the rectangle's upper-left corner, while the rectangle's own space runs upwards, so drawing and
 * hit testing both flip y. Glyphs come as textures from the painter's cache, inline sprites are
 * drawn as polygons.
 */
#include "Text.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiPainter.h"
#include "platform/ui/UiSystem.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace updraft {
namespace {

float pixelsPerUnitOf(const Transform& t) {
    // The screen length of one unit of this label: its transform's scale, and for a canvas in
    // the world the camera's pixels per world unit too.
    Vec2 axis = t.transformVector({0, 1});
    float length = axis.length();
    if (auto* canvas = t.gameObject().getComponentInParent<Canvas>())
        if (auto map = UiSystem::canvasToScreen(*canvas)) length *= Vec2{map->c, map->d}.length();
    // Callers divide by this, so a label scaled to nothing gets 1 instead of a division by zero.
    return length > 0.0001f ? length : 1;
}

} // namespace

void Text::setText(std::string_view value) {
    if (content == value) return;
    content = value;
    // The counter stands for the text in the Key, so checking a layout compares a number and not
    // the whole string.
    ++version;
    parsedValid = false;
}

// Everything the layout depends on must be in this key, or a change to it would leave the old
// layout in place. The scale belongs here because glyph widths are measured at whole pixel sizes,
// which change with it.
Text::Key Text::currentKey() const {
    Vec2 size = rectTransform().size();
    return {version,
            font,
            boldFont,
            fontSize,
            minSize,
            lineSpacing,
            alignment,
            wrap,
            bestFit,
            richText,
            size.x,
            size.y,
            pixelsPerUnitOf(transform())};
}

// The returned reference is to a member that the next changed layout overwrites, so don't keep it
// across a change of text or settings.
const TextLayoutResult& Text::layout() {
    Key key = currentKey();
    if (layoutValid && key == laidOutKey) return laidOut;
    // Parsing is kept apart from layout: a new size or font lays the text out again without a
    // second parse.
    if (!parsedValid) {
        if (richText) {
            parsed = parseRichText(content);
        } else {
            parsed = {};
            parsed.spans.push_back(TextSpan{content});
        }
        parsedValid = true;
    }
    // The request only points at `parsed`, and its values are given by position, so they must stay
    // in the order of TextLayoutRequest's fields.
    TextLayoutRequest request{&parsed,   font,       boldFont, fontSize,    key.scale,
                              key.width, key.height, wrap,     lineSpacing, alignment};
    laidOut = layoutText(request);
    fitSize = fontSize;
    if (bestFit) {
        // The largest whole size from fontSize down to minSize whose text fits the rectangle.
        auto fits = [&](const TextLayoutResult& r) {
            return r.height <= key.height + 0.5f && r.width <= key.width + 0.5f;
        };
        // Each step takes 92% of the size and rounds down, so 48 goes to 44, 40, 36 and so on, and
        // max() stops it at minSize even if the text still does not fit. Spans with an absolute
        // size keep it, as only the request's font size shrinks.
        for (float size = fontSize; !fits(laidOut) && size > minSize;) {
            size = std::max(minSize, std::floor(size * 0.92f));
            request.fontSize = size;
            laidOut = layoutText(request);
            fitSize = size;
        }
    }
    laidOutKey = key;
    layoutValid = true;
    return laidOut;
}

// With wrap on, this is the extent at the rectangle's present width, not that of the unwrapped
// text.
Vec2 Text::preferredSize() {
    const auto& l = layout();
    return {l.width, l.height};
}

float Text::shownFontSize() {
    // fitSize is set during layout, so the layout must be current before it is read.
    layout();
    return fitSize;
}

int Text::findIntersectingLink(Vec2 screenPoint) {
    const auto& l = layout();
    Rect r = rectTransform().rect();
    Vec3 local = transform().inverseTransformPoint({screenPoint.x, screenPoint.y, 0});
    for (const PlacedRun& run : l.runs) {
        if (run.link < 0) continue;
        // Flips the run into the rectangle's upward space. With r.y = -50 and a height of 100, a
        // run at y 10 and 20 high covers 20 to 40.
        Rect box{r.x + run.x, r.y + r.height - run.y - run.height, run.width, run.height};
        if (box.contains(local.xy())) return run.link;
    }
    return -1;
}

// Reads the links of the last parse and does not lay out itself, so it pairs with an index just
// returned by findIntersectingLink.
std::string Text::linkId(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= parsed.links.size()) return {};
    return parsed.links[static_cast<size_t>(index)];
}

void Text::drawSprite(UiPainter& painter, const PlacedRun& run, Color color) {
    // The built-in sprite sheet: 0 is the gem, a faceted diamond.
    Rect r = rectTransform().rect();
    float x = r.x + run.x, top = r.y + r.height - run.y;
    // Layout makes a sprite 1.1 times as wide as it is high; dividing that out leaves a square,
    // with the rest as a gap on its right.
    float w = run.width / 1.1f, h = run.height;
    auto at = [&](float fx, float fy) { return transform().transformPoint({x + fx * w, top - fy * h, 0}).xy(); };
    Color light = Color::lerp(color, Color::white(), 0.45f);
    // The blend towards white would change the alpha too, so it is put back and the facet fades
    // with the gem.
    light.a = color.a;
    const std::array<Vec2, 4> outer{at(0.5f, 0.08f), at(0.92f, 0.38f), at(0.5f, 0.95f), at(0.08f, 0.38f)};
    const std::array<Vec2, 4> facet{at(0.5f, 0.08f), at(0.7f, 0.38f), at(0.5f, 0.6f), at(0.3f, 0.38f)};
    painter.fillPolygon(outer, color);
    painter.fillPolygon(facet, light);
}

void Text::draw(UiPainter& painter, float alpha) {
    if (content.empty()) return;
    const auto& l = layout();
    Rect r = rectTransform().rect();
    Color tint = color;
    if (auto* selectable = gameObject().getComponentInParent<Selectable>();
        selectable && selectable->targetGraphic == this)
        tint = tint * selectable->stateTint();
    TextTextureCache* cache = painter.textCache();
    for (const PlacedRun& run : l.runs) {
        // A colour from the markup replaces the label's red, green and blue, including any state
        // tint, but its alpha is still multiplied by the label's, so the whole label fades
        // together.
        Color c = run.hasColor ? Color{run.color.r, run.color.g, run.color.b, run.color.a * tint.a} : tint;
        c.a *= alpha;
        if (run.sprite >= 0) {
            drawSprite(painter, run, c);
            continue;
        }
        if (!cache) continue;
        auto texture = cache->get(run.face, run.pixelSize, run.text);
        if (!texture.texture) continue;
        // The texture's own pixel size decides the drawn size, so text is never stretched.
        float scale = pixelsPerUnitOf(transform());
        float w = static_cast<float>(texture.width) / scale, h = static_cast<float>(texture.height) / scale;
        // The texture may differ in height from the run's line height, so it is centred in the run
        // vertically.
        float x = r.x + run.x, y = r.y + r.height - run.y - run.height + (run.height - h) * 0.5f;
        const Transform& t = transform();
        auto quad = [&](float left, float bottom, float width, float height) -> std::array<Vec2, 4> {
            return {t.transformPoint({left, bottom, 0}).xy(), t.transformPoint({left, bottom + height, 0}).xy(),
                    t.transformPoint({left + width, bottom + height, 0}).xy(),
                    t.transformPoint({left + width, bottom, 0}).xy()};
        };
        // A requested outline is at least one pixel: 0.3 units at scale 1 would otherwise round to
        // none.
        int outlinePixels = outlineWidth > 0 ? std::max(1, static_cast<int>(std::lround(outlineWidth * scale))) : 0;
        if (outlinePixels > 0) {
            auto ring = cache->get(run.face, run.pixelSize, run.text, outlinePixels);
            if (ring.texture) {
                // The ring texture is larger by the outline on every side, so moving it left and
                // down by that much lines its glyphs up with the plain ones.
                float o = static_cast<float>(outlinePixels) / scale;
                float rw = static_cast<float>(ring.width) / scale, rh = static_cast<float>(ring.height) / scale;
                // Takes the label's own alpha back out, leaving the run's and the caller's. For a
                // plain run with tint.a 0.5 and alpha 0.8, c.a is 0.4 and this is 0.8. At tint.a 0
                // the result is 0, so the outline disappears with the text.
                float alphaScale = c.a / std::max(0.0001f, tint.a);
                // The shadow reuses the ring texture, so it appears only with an outline. It is
                // drawn first, then ring, glyphs and emoji, each over the last.
                if (shadowDistance > 0) {
                    Color drop = shadowColor;
                    drop.a *= alphaScale;
                    painter.drawTexture(ring.texture, {0, 0, 1, 1}, quad(x - o, y - o - shadowDistance, rw, rh), drop);
                }
                Color edge = outlineColor;
                edge.a *= alphaScale;
                painter.drawTexture(ring.texture, {0, 0, 1, 1}, quad(x - o, y - o, rw, rh), edge);
            }
        }
        painter.drawTexture(texture.texture, {0, 0, 1, 1}, quad(x, y, w, h), c);
        if (texture.colour) painter.drawTexture(texture.colour, {0, 0, 1, 1}, quad(x, y, w, h), {1, 1, 1, c.a});
    }
}

} // namespace updraft
