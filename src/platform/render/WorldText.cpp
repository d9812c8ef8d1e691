#include "WorldText.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/render/DrawContext.h"
#include "platform/render/Texture.h"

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
    if (stale) {
        stale = false;
        rendered = nullptr;
        // A missing font is reported once per text change; the text then shows as empty.
        try {
            if (!content.empty()) rendered = Font::get(fontFace, renderPixels).render(content);
        } catch (const std::exception& e) {
            logLine("WorldText on \"" + gameObject().name() + "\": " + e.what());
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
    const auto& texture = picture();
    if (!texture) return;
    Rect world = worldBounds();
    Vec2 low = view.toScreen({world.x, world.y});
    Vec3 scale = transform().lossyScale();
    Rect screen{low.x, low.y, world.width * view.pixelsPerUnit, world.height * view.pixelsPerUnit};
    context.image(*texture, {0, 0, texture->width(), texture->height()}, screen, tint * materialTint(), blendMode(),
                  scale.x < 0, scale.y < 0);
}

} // namespace updraft
