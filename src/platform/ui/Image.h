#pragma once

#include "platform/render/Sprite.h"
#include "platform/ui/Graphic.h"

namespace updraft {

// A filled rectangle of the interface: a picture (its sprite, tinted by its colour), or a plain
// (optionally rounded) shape in its colour. Filled images show only fillAmount of themselves,
// for bars and countdowns. A sprite with a border is nine-sliced: its corners keep their size.
class Image : public Graphic {
public:
    enum class Type { Simple, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial360 };

    Sprite sprite;               // none: a plain shape
    bool preserveAspect = false; // fit the sprite inside the rectangle without stretching it
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    float fillAmount = 1;     // 0 to 1
    bool fillFromEnd = false; // fill from the right (or top; radial: counter-clockwise)
    float cornerRadius = 0;   // canvas units, for shapes without a picture

    void draw(UiPainter& painter, float alpha) override;

private:
    void drawRadial(UiPainter& painter, Color color);
    void drawSprite(UiPainter& painter, Rect local, Rect spriteFraction, Color color);
    void drawSliced(UiPainter& painter, Rect local, Color color);
    // The part of the texture the sprite covers, as fractions with a lower-left origin.
    Rect spriteUv() const;
};

// Clips everything below its object to its rectangle (a scroll view's viewport).
class RectMask : public Component {};

} // namespace updraft
