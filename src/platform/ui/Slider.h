#pragma once

#include "platform/ui/Event.h"
#include "platform/ui/Selectable.h"

namespace updraft {

class RectTransform;

// A value between minValue and maxValue set by dragging along the control. onValueChanged
// runs only when the value really changes. `fillRect` stretches from the start to the value,
// `handleRect` sits at the value (both optional).
class Slider : public Selectable {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    Event<float> onValueChanged;
    Direction direction = Direction::LeftToRight;
    float minValue = 0;
    float maxValue = 1;
    RectTransform* fillRect = nullptr;
    RectTransform* handleRect = nullptr;

    float value() const { return current; }
    void setValue(float value);
    void setValueWithoutNotify(float value);
    float normalizedValue() const;

    void pointerDown(Vec2 position) override { setFromPointer(position); }
    void pointerDrag(Vec2 position) override { setFromPointer(position); }
    bool takesDrags() const override { return true; }
    void lateUpdate() override { placeVisuals(); }

protected:
    void setFromPointer(Vec2 position);
    virtual void placeVisuals();
    bool vertical() const { return direction == Direction::BottomToTop || direction == Direction::TopToBottom; }
    bool reversed() const { return direction == Direction::RightToLeft || direction == Direction::TopToBottom; }
    float current = 0;
};

// A scroll bar: a value from 0 to 1 and a handle whose length is `size` of the track.
class Scrollbar : public Slider {
public:
    float size = 0.2f;

protected:
    void placeVisuals() override;
};

} // namespace updraft
