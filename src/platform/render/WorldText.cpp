#include "WorldText.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/render/DrawContext.h"
#include "platform/render/Texture.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace updraft {

void WorldText::setText(std::string value) {
    if (value == content) return;
    content = std::move(value);
    stale = true;
}

void WorldText::setFace(FontFace value) {
    fontFace = value;
    stale = true;
}

const std::shared_ptr<Texture>& WorldText::picture() const {
    // A blank text shows nothing but keeps the last line's pictures: a badge that is emptied and
    // set back to the same text (every release and press of the burner) renders nothing new.
    static const std::shared_ptr<Texture> nothing;
    if (content.empty()) return nothing;
    if (stale) {
        stale = false;
        const bool same = rendered && renderedContent == content && keptPixels == pixels && renderedFace == fontFace &&
                          renderedOutline == outlineUnits;
        if (!same) {
            rendered = nullptr;
            ring = nullptr;
            renderedContent = content;
            keptPixels = pixels;
            renderedFace = fontFace;
            renderedOutline = outlineUnits;
            // A missing font is reported once per text change; the text then shows as empty.
            try {
                Font& font = Font::get(fontFace, pixels);
                rendered = font.render(content);
                if (outlineUnits > 0 && height > 0) {
                    float pixelsPerUnit = static_cast<float>(rendered->height()) / height;
                    ring = font.renderOutline(content, std::max(1, static_cast<int>(outlineUnits * pixelsPerUnit)));
                }
            } catch (const std::exception& e) {
                logLine("WorldText on \"" + gameObject().name() + "\": " + e.what());
            }
        }
    }
    return rendered;
}

Rect WorldText::worldBounds() const {
    Vec3 at = transform().position();
    const auto& texture = picture();
    if (!texture) return {at.x, at.y, 0, 0};
    Vec3 scale = transform().lossyScale();
    float unitsPerPixel = height / static_cast<float>(texture->height());
    float w = static_cast<float>(texture->width()) * unitsPerPixel * std::fabs(scale.x);
    float h = height * std::fabs(scale.y);
    float left = anchoredAt == Anchor::Left ? at.x : anchoredAt == Anchor::Right ? at.x - w : at.x - w / 2;
    return {left, at.y - h / 2, w, h};
}

void WorldText::draw(DrawContext& context, const WorldView& view) {
    Vec3 scale = transform().lossyScale();
    // Rendered at the line's size on this screen, rounded up to a step so a scale animation
    // does not render it every frame.
    constexpr int step = 16;
    float onScreen = height * std::fabs(scale.y) * view.pixelsPerUnit;
    int wanted =
        std::clamp((static_cast<int>(std::ceil(onScreen)) + step - 1) / step * step, minRenderPixels, maxRenderPixels);
    if (wanted > pixels || wanted * 2 < pixels) {
        pixels = wanted;
        stale = true;
    }
    const auto& texture = picture();
    if (!texture) return;
    Rect world = worldBounds();
    Vec2 low = view.toScreen({world.x, world.y});
    Rect screen{low.x, low.y, world.width * view.pixelsPerUnit, world.height * view.pixelsPerUnit};
    Color shown = tint * materialTint();
    if (ring) {
        // The ring's picture is larger by the outline on every side.
        float perPixel = screen.height / static_cast<float>(texture->height());
        float ox = static_cast<float>(ring->width() - texture->width()) * 0.5f * perPixel;
        float oy = static_cast<float>(ring->height() - texture->height()) * 0.5f * perPixel;
        Rect around{screen.x - ox, screen.y - oy, screen.width + 2 * ox, screen.height + 2 * oy};
        Color edge = outlineTint;
        edge.a *= shown.a;
        context.image(*ring, {0, 0, ring->width(), ring->height()}, around, edge, blendMode(), scale.x < 0,
                      scale.y < 0);
    }
    context.image(*texture, {0, 0, texture->width(), texture->height()}, screen, shown, blendMode(), scale.x < 0,
                  scale.y < 0);
}

} // namespace updraft
