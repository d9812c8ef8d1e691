#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace updraft {

class RectTransform;
class UiPainter;

// Base of every visible interface element (images, texts). Draws into its rectangle with its
// colour, faded by the canvas groups above it; raycastTarget elements take the pointer.
class Graphic : public Component {
public:
    Color color = Color::white();
    bool raycastTarget = true;

    void awake() override;
    RectTransform& rectTransform() const;
    // Draws the element; `alpha` is the canvas groups' fade.
    virtual void draw(UiPainter& painter, float alpha) = 0;
};

} // namespace updraft
