/*
 * Derives an element's size and local position from its parent's rectangle. Only anchors, pivot,
 * anchored position and sizeDelta are stored; size() works upward through the parents each time
 * until it meets a root size or a parent without a rectangle. Setters change the stored values and
 * then call applyLayout(), which writes the transform of this element alone. Children are not
 * moved by it, so a changed parent needs their applyLayout() run afterwards, parents first.
 */
#include "RectTransform.h"

#include "platform/core/GameObject.h"

namespace updraft {

// Null at the top of the hierarchy and also when the direct parent has no RectTransform;
// grandparents are not searched.
RectTransform* RectTransform::parentRect() const {
    Transform* parent = transform().parent();
    return parent ? parent->gameObject().getComponent<RectTransform>() : nullptr;
}

Vec2 RectTransform::parentSize() const {
    if (RectTransform* p = parentRect()) return p->size();
    return {0, 0};
}

Vec2 RectTransform::parentPivot() const {
    if (RectTransform* p = parentRect()) return p->pivot();
    return {0.5f, 0.5f};
}

Vec2 RectTransform::size() const {
    if (hasRootSize) return rootSize;
    Vec2 ps = parentSize();
    // With a parent 400 wide, anchors at 0.25 and 0.75 and a delta of 20, the width is 0.5 × 400 +
    // 20 = 220. Without a parent rectangle the size is just delta.
    return {(maxAnchor.x - minAnchor.x) * ps.x + delta.x, (maxAnchor.y - minAnchor.y) * ps.y + delta.y};
}

Rect RectTransform::rect() const {
    Vec2 s = size();
    return {-pivotPoint.x * s.x, -pivotPoint.y * s.y, s.x, s.y};
}

Vec2 RectTransform::offsetMin() const { return anchored - Vec2{delta.x * pivotPoint.x, delta.y * pivotPoint.y}; }

Vec2 RectTransform::offsetMax() const {
    return anchored + Vec2{delta.x * (1 - pivotPoint.x), delta.y * (1 - pivotPoint.y)};
}

void RectTransform::setOffsetMin(Vec2 value) {
    // Moves the lower-left corner and keeps the upper-right one. With delta 100, a central pivot
    // and anchored 0, offsetMin is -50; setting -30 gives change 20, delta 80 and anchored 10, so
    // offsetMax stays 50.
    Vec2 change = value - offsetMin();
    delta -= change;
    anchored += Vec2{change.x * (1 - pivotPoint.x), change.y * (1 - pivotPoint.y)};
    applyLayout();
}

void RectTransform::setOffsetMax(Vec2 value) {
    // The mirror case: the size grows by the change, and the pivot moves by its own share of it,
    // so offsetMin is kept.
    Vec2 change = value - offsetMax();
    delta += change;
    anchored += Vec2{change.x * pivotPoint.x, change.y * pivotPoint.y};
    applyLayout();
}

void RectTransform::setAnchorMin(Vec2 value) {
    minAnchor = value;
    applyLayout();
}
void RectTransform::setAnchorMax(Vec2 value) {
    maxAnchor = value;
    applyLayout();
}
void RectTransform::setAnchors(Vec2 min, Vec2 max) {
    // Both anchors are stored before the layout runs, so no position is computed from a
    // half-changed pair.
    minAnchor = min;
    maxAnchor = max;
    applyLayout();
}
void RectTransform::setPivot(Vec2 value) {
    pivotPoint = value;
    applyLayout();
}
void RectTransform::setAnchoredPosition(Vec2 value) {
    anchored = value;
    applyLayout();
}
void RectTransform::setSizeDelta(Vec2 value) {
    delta = value;
    applyLayout();
}

void RectTransform::setSizeWithCurrentAnchors(int axis, float wanted) {
    Vec2 ps = parentSize();
    // Axis 0 is the width; any other value sets the height.
    if (axis == 0)
        delta.x = wanted - (maxAnchor.x - minAnchor.x) * ps.x;
    else
        delta.y = wanted - (maxAnchor.y - minAnchor.y) * ps.y;
    applyLayout();
}

void RectTransform::setSize(Vec2 wanted) {
    Vec2 ps = parentSize();
    delta = {wanted.x - (maxAnchor.x - minAnchor.x) * ps.x, wanted.y - (maxAnchor.y - minAnchor.y) * ps.y};
    applyLayout();
}

void RectTransform::applyLayout() {
    if (hasRootSize) return; // a canvas places itself
    RectTransform* parent = parentRect();
    // Without a parent rectangle there is nothing to anchor to, and the transform keeps its
    // position.
    if (!parent) return;
    Vec2 ps = parent->size();
    Vec2 pp = parent->pivot();
    // The parent's space has its pivot at the origin; its rectangle starts at -pivot × size.
    Vec2 parentMin{-pp.x * ps.x, -pp.y * ps.y};
    // When the anchors are apart, the reference point lies between them at the pivot's fraction:
    // anchors 0.2 and 0.6 with pivot 0.5 give 0.4 of the parent.
    Vec2 anchorAtPivot{lerp(minAnchor.x, maxAnchor.x, pivotPoint.x), lerp(minAnchor.y, maxAnchor.y, pivotPoint.y)};
    Vec2 local = parentMin + Vec2{anchorAtPivot.x * ps.x, anchorAtPivot.y * ps.y} + anchored;
    Vec3 current = transform().localPosition();
    // The depth is kept, and an unchanged position is not written again.
    if (current.x != local.x || current.y != local.y) transform().setLocalPosition({local.x, local.y, current.z});
}

std::array<Vec2, 4> RectTransform::worldCorners() const {
    Rect r = rect();
    const Transform& t = transform();
    return {t.transformPoint({r.x, r.y, 0}).xy(), t.transformPoint({r.x, r.y + r.height, 0}).xy(),
            t.transformPoint({r.x + r.width, r.y + r.height, 0}).xy(), t.transformPoint({r.x + r.width, r.y, 0}).xy()};
}

bool RectTransform::containsWorldPoint(Vec2 point) const {
    // Testing in the element's own space keeps the answer right for rotated or scaled elements.
    Vec3 local = transform().inverseTransformPoint({point.x, point.y, 0});
    return rect().contains(local.xy());
}

} // namespace updraft
