#include "Image.h"

#include "platform/core/GameObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiPainter.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace updraft {

void Image::draw(UiPainter& painter, float alpha) {
    Color c = color;
    if (auto* selectable = gameObject().getComponentInParent<Selectable>(); selectable && selectable->targetGraphic == this)
        c = c * selectable->stateTint();
    c.a *= alpha;
    if (c.a <= 0) return;
    Rect r = rectTransform().rect();
    if (type == Type::Filled) {
        float amount = std::clamp(fillAmount, 0.0f, 1.0f);
        if (amount <= 0) return;
        if (fillMethod == FillMethod::Radial360) {
            drawRadial(painter, c);
            return;
        }
        if (fillMethod == FillMethod::Horizontal) {
            float w = r.width * amount;
            r = {fillFromEnd ? r.x + r.width - w : r.x, r.y, w, r.height};
        } else {
            float h = r.height * amount;
            r = {r.x, fillFromEnd ? r.y + r.height - h : r.y, r.width, h};
        }
    }
    painter.fillRoundedRect(transform(), r, cornerRadius, c);
}

void Image::drawRadial(UiPainter& painter, Color c) {
    // Clockwise from the top, as a countdown ring empties.
    Rect r = rectTransform().rect();
    Vec2 centre{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
    float amount = std::clamp(fillAmount, 0.0f, 1.0f);
    int segments = std::max(2, static_cast<int>(std::ceil(48 * amount)));
    std::vector<Vec2> fan{transform().transformPoint({centre.x, centre.y, 0}).xy()};
    for (int i = 0; i <= segments; ++i) {
        float t = amount * static_cast<float>(i) / static_cast<float>(segments);
        float angle = (90.0f + (fillFromEnd ? 360.0f * t : -360.0f * t)) * degToRad;
        Vec2 p = centre + Vec2{std::cos(angle) * r.width * 0.5f, std::sin(angle) * r.height * 0.5f};
        fan.push_back(transform().transformPoint({p.x, p.y, 0}).xy());
    }
    // The fan is convex only up to half a turn: draw it in slices from the centre.
    for (size_t i = 1; i + 1 < fan.size(); ++i) painter.fillPolygon({fan[0], fan[i], fan[i + 1]}, c);
}

} // namespace updraft
