/*
 * Turns a pointer position or a given value into a clamped number and shows it by moving the
 * anchors of the fill and the handle. Pointer input ends in setValue, which stores, places the
 * visuals and then notifies, so a listener already sees the new state.
 */
#include "Slider.h"

#include "platform/core/GameObject.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>

namespace updraft {

void Slider::setValue(float value) {
    // The bounds are sorted because std::clamp needs them in order, while minValue may be the
    // larger one.
    float clamped = std::clamp(value, std::min(minValue, maxValue), std::max(minValue, maxValue));
    if (clamped == current) return;
    current = clamped;
    placeVisuals();
    onValueChanged.invoke(current);
}

void Slider::setValueWithoutNotify(float value) {
    current = std::clamp(value, std::min(minValue, maxValue), std::max(minValue, maxValue));
    placeVisuals();
}

float Slider::normalizedValue() const {
    // An empty range gives 0 instead of a division by zero. A descending range works too: 4
    // between 10 and 0 gives 0.6.
    return maxValue == minValue ? 0 : (current - minValue) / (maxValue - minValue);
}

void Slider::setFromPointer(Vec2 position) {
    if (!isInteractableNow()) return;
    auto* rt = gameObject().getComponent<RectTransform>();
    if (!rt) return;
    Vec3 local = transform().inverseTransformPoint({position.x, position.y, 0});
    Rect r = rt->rect();
    float t =
        vertical() ? (r.height > 0 ? (local.y - r.y) / r.height : 0) : (r.width > 0 ? (local.x - r.x) / r.width : 0);
    t = std::clamp(t, 0.0f, 1.0f);
    // Right to left over a range of 0 to 10, a pointer at three quarters of the width gives 0.25
    // and so 2.5.
    if (reversed()) t = 1 - t;
    setValue(minValue + t * (maxValue - minValue));
}

void Slider::placeVisuals() {
    float t = normalizedValue();
    if (reversed()) t = 1 - t;
    int axis = vertical() ? 1 : 0;
    auto along = [axis](Vec2 v, float value) {
        if (axis == 0)
            v.x = value;
        else
            v.y = value;
        return v;
    };
    if (fillRect) {
        // After the flip, t is a place on the track. Right to left at 0.25 it is 0.75, and the
        // fill covers 0.75 to 1.
        Vec2 min = along(fillRect->anchorMin(), reversed() ? t : 0);
        Vec2 max = along(fillRect->anchorMax(), reversed() ? 1 : t);
        // lateUpdate comes here too, so the anchors are written only when they differ.
        if (min != fillRect->anchorMin() || max != fillRect->anchorMax()) fillRect->setAnchors(min, max);
    }
    if (handleRect) {
        Vec2 min = along(handleRect->anchorMin(), t);
        Vec2 max = along(handleRect->anchorMax(), t);
        if (min != handleRect->anchorMin() || max != handleRect->anchorMax()) handleRect->setAnchors(min, max);
    }
}

void Scrollbar::placeVisuals() {
    if (!handleRect) return;
    // The handle spans `size` of the track and travels the rest.
    float travel = 1 - std::clamp(size, 0.0f, 1.0f);
    float t = normalizedValue();
    if (reversed()) t = 1 - t;
    // With a size of 0.2 the start travels over 0.8: value 0.5 puts the handle at 0.4 to 0.6,
    // value 1 at 0.8 to 1.
    float start = t * travel;
    int axis = vertical() ? 1 : 0;
    Vec2 min = handleRect->anchorMin(), max = handleRect->anchorMax();
    if (axis == 0) {
        min.x = start;
        max.x = start + size;
    } else {
        min.y = start;
        max.y = start + size;
    }
    if (min != handleRect->anchorMin() || max != handleRect->anchorMax()) handleRect->setAnchors(min, max);
}

} // namespace updraft
