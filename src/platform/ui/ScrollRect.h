#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/ui/Event.h"

namespace updraft {

class RectTransform;

// A scrolling view: `content` moves inside `viewport` (which clips it, with a RectMask) by
// dragging and by the mouse wheel, and glides on after a flick. The content never leaves
// the viewport's edges. Normalised positions run from 0 (bottom, left) to 1 (top, right).
class ScrollRect : public Component {
public:
    RectTransform* content = nullptr;
    RectTransform* viewport = nullptr;
    bool horizontal = false;
    bool vertical = true;
    bool inertia = true;
    float decelerationRate = 0.135f; // velocity kept after one second
    float scrollSensitivity = 80;    // canvas units per wheel line
    Event<Vec2> onValueChanged;

    float verticalNormalizedPosition() const;
    void setVerticalNormalizedPosition(float value);
    float horizontalNormalizedPosition() const;
    void setHorizontalNormalizedPosition(float value);
    Vec2 velocity() const { return speed; }
    void stopMovement() { speed = {}; }

    // Pointer input from the interface system, in screen pixels.
    void beginDrag(Vec2 screen);
    void drag(Vec2 screen);
    void endDrag();
    void scrollWheel(float lines);
    bool isDragging() const { return dragging; }

    void lateUpdate() override;

private:
    struct Bounds {
        Vec2 min, max;
    };
    Bounds viewBounds() const;
    Bounds contentBounds() const;
    RectTransform* view() const;
    // Moves the content by a vector of the viewport's space, kept inside the edges.
    void moveContent(Vec2 delta);
    Vec2 clampDelta(Vec2 delta) const;
    float normalized(int axis) const;
    void setNormalized(int axis, float value);

    bool dragging = false;
    Vec2 lastPointer;
    Vec2 speed; // viewport units per second
    double lastDragTime = 0;
};

} // namespace updraft
