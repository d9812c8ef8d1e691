#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace updraft {

class Graphic;

// Base of the controls that take the pointer: buttons, toggles, sliders, scrollbars and input
// fields. A control that is not interactable, or that sits under a canvas group whose
// interactable flag is off, takes no press and is drawn in its disabled tint.
class Selectable : public Component {
public:
    // Tinted by state through `targetGraphic` (multiplied with the graphic's own colour).
    Graphic* targetGraphic = nullptr;
    Color normalColor = Color::white();
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    bool interactable() const { return isInteractable; }
    void setInteractable(bool value) { isInteractable = value; }
    // Interactable here and in every canvas group above.
    bool isInteractableNow() const;
    bool isPressed() const { return pressed; }
    // The tint that the target graphic is drawn with now.
    Color stateTint() const;

    // Pointer events from the interface system; positions are screen pixels.
    virtual void pointerDown(Vec2 position) {}
    virtual void pointerDrag(Vec2 position) {}
    virtual void pointerUp(Vec2 position, bool overThis) {}
    // The press left for a scroll view's drag: no click follows.
    virtual void pointerCancel() {}
    // Wants drags itself (sliders); otherwise a drag goes to the enclosing scroll view.
    virtual bool takesDrags() const { return false; }

private:
    friend class UiSystem;
    bool isInteractable = true;
    bool pressed = false;
};

} // namespace updraft
