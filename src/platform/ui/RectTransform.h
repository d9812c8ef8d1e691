#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

#include <array>

namespace updraft {

// The rectangle of an interface element, laid out inside its parent's rectangle.
//
// anchorMin/anchorMax are fractions of the parent's rectangle; pivot is the fraction of this
// rectangle that sits at the anchored position. The rectangle's size is the anchors' span of
// the parent plus sizeDelta. offsetMin/offsetMax are the distances of the lower-left and
// upper-right corners from their anchors. All lengths are in canvas units (the 1080 × 1920
// reference, before the canvas's scale).
class RectTransform : public Component {
public:
    Vec2 anchorMin() const { return minAnchor; }
    Vec2 anchorMax() const { return maxAnchor; }
    Vec2 pivot() const { return pivotPoint; }
    Vec2 anchoredPosition() const { return anchored; }
    Vec2 sizeDelta() const { return delta; }
    void setAnchorMin(Vec2 value);
    void setAnchorMax(Vec2 value);
    void setAnchors(Vec2 min, Vec2 max);
    void setPivot(Vec2 value);
    void setAnchoredPosition(Vec2 value);
    void setSizeDelta(Vec2 value);

    Vec2 offsetMin() const;
    Vec2 offsetMax() const;
    void setOffsetMin(Vec2 value);
    void setOffsetMax(Vec2 value);

    // The rectangle in this element's own space: the pivot is at (0, 0).
    Rect rect() const;
    Vec2 size() const;
    // Sets the size along one axis by changing sizeDelta (keeps the anchors).
    void setSizeWithCurrentAnchors(int axis, float size);
    void setSize(Vec2 size);

    // The four corners in world space (for an overlay canvas: screen pixels), lower-left first,
    // then upper-left, upper-right, lower-right.
    std::array<Vec2, 4> worldCorners() const;
    // Is a world (screen) point inside the rectangle?
    bool containsWorldPoint(Vec2 point) const;

    // Places the transform from the parent's current rectangle. The interface system calls it
    // top-down every frame; setters call it at once, so positions read right after a change are true.
    void applyLayout();
    // The parent element's rectangle transform, if the parent is an interface element.
    RectTransform* parentRect() const;

    // Fixed size for a root element that has no parent rectangle (a canvas).
    void setRootSize(Vec2 size) {
        rootSize = size;
        hasRootSize = true;
    }

private:
    Vec2 parentSize() const;
    Vec2 parentPivot() const;

    Vec2 minAnchor{0.5f, 0.5f};
    Vec2 maxAnchor{0.5f, 0.5f};
    Vec2 pivotPoint{0.5f, 0.5f};
    Vec2 anchored;
    Vec2 delta{100, 100};
    Vec2 rootSize;
    bool hasRootSize = false;
};

} // namespace updraft
