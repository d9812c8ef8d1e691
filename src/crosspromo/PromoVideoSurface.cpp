/*
 * Paints the banner's picture in two layers on one quad: the preview, or a plain fill without one,
 * and then the clip blended over it.
 */
#include "PromoVideoSurface.h"

#include "platform/core/Transform.h"
#include "platform/render/Material.h"
#include "platform/render/Texture.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiPainter.h"

namespace updraft {

void PromoVideoSurface::draw(UiPainter& painter, float alpha) {
    Rect r = rectTransform().rect();
    const Transform& t = transform();
    // Corners run round the rectangle and are transformed one by one, so a turned or scaled banner
    // keeps its shape.
    UiPainter::Quad quad{t.transformPoint({r.x, r.y, 0}).xy(), t.transformPoint({r.x, r.y + r.height, 0}).xy(),
                         t.transformPoint({r.x + r.width, r.y + r.height, 0}).xy(),
                         t.transformPoint({r.x + r.width, r.y, 0}).xy()};
    Color tint{1, 1, 1, alpha};
    std::shared_ptr<Texture> preview = material ? material->getTexture("_Preview") : nullptr;
    SDL_Texture* previewTexture = preview ? preview->sdlTexture() : nullptr;
    if (previewTexture)
        painter.drawTexture(previewTexture, {0, 0, 1, 1}, quad, tint);
    else
        painter.fillQuad(quad, Color{color.r, color.g, color.b, color.a * alpha});
    if (!material || !material->texture()) return;
    float blend = material->getFloat("_Blend");
    if (blend <= 0) return;
    // View and clip opacity multiply: an alpha of 0.8 with a blend of 0.25 draws the clip at 0.2.
    if (SDL_Texture* clip = material->texture()->sdlTexture())
        painter.drawTexture(clip, {0, 0, 1, 1}, quad, Color{1, 1, 1, alpha * blend});
}

} // namespace updraft
