/*
 * Scrolls a content rectangle by measuring it and the viewport in the viewport's own space, with y
 * growing upwards, and shifting its anchored position. Dragging, the wheel and the glide in
 * lateUpdate go through moveContent, where clampDelta cuts the step at the edges; setting a
 * normalised position clamps the value instead. beginDrag must come before drag, which builds up a
 * speed while it moves the content, and endDrag leaves that speed for lateUpdate to spend.
 */
#include "ScrollRect.h"

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace updraft {
namespace {
float axisOf(Vec2 v, int axis) { return axis == 0 ? v.x : v.y; }
} // namespace

RectTransform* ScrollRect::view() const { return viewport ? viewport : gameObject().getComponent<RectTransform>(); }

ScrollRect::Bounds ScrollRect::viewBounds() const {
    Rect r = view()->rect();
    return {{r.x, r.y}, {r.x + r.width, r.y + r.height}};
}

ScrollRect::Bounds ScrollRect::contentBounds() const {
    // Starts inside out, so that the first corner sets both ends. The result is an upright box in
    // view space even if the content is rotated.
    Bounds b{{1e30f, 1e30f}, {-1e30f, -1e30f}};
    for (Vec2 corner : content->worldCorners()) {
        Vec2 p = view()->transform().inverseTransformPoint({corner.x, corner.y, 0}).xy();
        b.min = {std::min(b.min.x, p.x), std::min(b.min.y, p.y)};
        b.max = {std::max(b.max.x, p.x), std::max(b.max.y, p.y)};
    }
    return b;
}

float ScrollRect::normalized(int axis) const {
    if (!content) return 0;
    Bounds v = viewBounds(), c = contentBounds();
    float hidden = (axisOf(c.max, axis) - axisOf(c.min, axis)) - (axisOf(v.max, axis) - axisOf(v.min, axis));
    // Nothing is hidden, so there is no range to divide by and the answer is one of the two ends.
    if (hidden <= 0) return axisOf(v.min, axis) > axisOf(c.min, axis) ? 1.0f : 0.0f;
    return (axisOf(v.min, axis) - axisOf(c.min, axis)) / hidden;
}

void ScrollRect::setNormalized(int axis, float value) {
    if (!content) return;
    Bounds v = viewBounds(), c = contentBounds();
    float hidden = (axisOf(c.max, axis) - axisOf(c.min, axis)) - (axisOf(v.max, axis) - axisOf(v.min, axis));
    // With a view from 0 to 100 and content 300 high, 200 is hidden: value 1 puts the content's
    // bottom at -200 and its top at 100, level with the view's top.
    float wantedMin = axisOf(v.min, axis) - std::clamp(value, 0.0f, 1.0f) * std::max(hidden, 0.0f);
    float change = wantedMin - axisOf(c.min, axis);
    Vec2 delta = axis == 0 ? Vec2{change, 0} : Vec2{0, change};
    if (std::fabs(change) < 0.001f) return;
    content->setAnchoredPosition(content->anchoredPosition() + delta);
    onValueChanged.invoke({horizontalNormalizedPosition(), verticalNormalizedPosition()});
}

float ScrollRect::verticalNormalizedPosition() const { return normalized(1); }
void ScrollRect::setVerticalNormalizedPosition(float value) { setNormalized(1, value); }
float ScrollRect::horizontalNormalizedPosition() const { return normalized(0); }
void ScrollRect::setHorizontalNormalizedPosition(float value) { setNormalized(0, value); }

Vec2 ScrollRect::clampDelta(Vec2 delta) const {
    Bounds v = viewBounds(), c = contentBounds();
    Vec2 out = delta;
    for (int axis = 0; axis < 2; ++axis) {
        bool allowed = axis == 0 ? horizontal : vertical;
        float d = axisOf(delta, axis);
        // A locked axis drops the requested movement but still gets the edge correction below.
        if (!allowed) d = 0;
        float cMin = axisOf(c.min, axis) + d, cMax = axisOf(c.max, axis) + d;
        float vMin = axisOf(v.min, axis), vMax = axisOf(v.max, axis);
        if (cMax - cMin <= vMax - vMin) {
            // Content smaller than the view: it rests against the top (or left) edge.
            d += axis == 1 ? vMax - cMax : vMin - cMin;
        } else {
            // At most one of these applies, as the content is longer than the view. With the
            // view's min at 0 and the content's at -10, a step of 30 would end at 20, so it is cut
            // to 10.
            if (cMin > vMin) d -= cMin - vMin;
            if (cMax < vMax) d += vMax - cMax;
        }
        if (axis == 0)
            out.x = d;
        else
            out.y = d;
    }
    return out;
}

void ScrollRect::moveContent(Vec2 delta) {
    if (!content) return;
    Vec2 clamped = clampDelta(delta);
    // A step that the edges swallow whole raises no event.
    if (std::fabs(clamped.x) < 0.0001f && std::fabs(clamped.y) < 0.0001f) return;
    content->setAnchoredPosition(content->anchoredPosition() + clamped);
    onValueChanged.invoke({horizontalNormalizedPosition(), verticalNormalizedPosition()});
}

void ScrollRect::beginDrag(Vec2 screen) {
    dragging = true;
    lastPointer = screen;
    speed = {};
    lastDragTime = Time::realtimeSinceStartup();
}

void ScrollRect::drag(Vec2 screen) {
    if (!dragging || !content) return;
    // Converts the pointer's travel into view units, so the content keeps pace with the pointer at
    // any canvas scale.
    Vec2 moved = view()->transform().worldToLocal().applyVector(screen - lastPointer);
    lastPointer = screen;
    double now = Time::realtimeSinceStartup();
    // The floor of one millisecond prevents a division by zero when two moves carry the same time.
    double dt = std::max(now - lastDragTime, 1e-3);
    lastDragTime = now;
    Vec2 wanted{horizontal ? moved.x : 0, vertical ? moved.y : 0};
    // Keep a smoothed speed for the glide after release.
    Vec2 instant = wanted / static_cast<float>(dt);
    // From rest, a steady 1000 units per second reads as 500, 750, then 875, so one jerky event
    // does not decide the glide.
    speed = speed * 0.5f + instant * 0.5f;
    moveContent(wanted);
}

void ScrollRect::endDrag() {
    dragging = false;
    if (!inertia) speed = {};
}

void ScrollRect::scrollWheel(float lines) {
    speed = {};
    moveContent({0, vertical ? -lines * scrollSensitivity : 0});
}

void ScrollRect::lateUpdate() {
    if (!content) return;
    if (!dragging && (std::fabs(speed.x) > 1 || std::fabs(speed.y) > 1)) {
        float dt = static_cast<float>(Time::unscaledDeltaTime());
        moveContent(speed * dt);
        // Raising the rate to dt makes the slowdown independent of frame rate: at 0.135, a speed
        // of 1000 falls to about 367 after half a second.
        speed = speed * std::pow(decelerationRate, dt);
        // Tries the next step without taking it; if nothing of it is left, that axis has reached
        // its edge.
        Vec2 clamped = clampDelta(speed * dt);
        if (std::fabs(clamped.y) < 0.0001f && std::fabs(speed.y) > 1) speed.y = 0; // stopped at an edge
        if (std::fabs(clamped.x) < 0.0001f && std::fabs(speed.x) > 1) speed.x = 0;
    } else if (!dragging) {
        speed = {};
        moveContent({}); // content that shrank settles back inside the edges
    }
}

} // namespace updraft
