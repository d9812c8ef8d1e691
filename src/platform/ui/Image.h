#pragma once

#include "platform/ui/Graphic.h"

namespace updraft {

// A filled rectangle of the interface: a picture, or a plain (optionally rounded) shape in
// its colour. Filled images show only fillAmount of themselves, for bars and countdowns.
class Image : public Graphic {
public:
    enum class Type { Simple, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial360 };

    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    float fillAmount = 1;        // 0 to 1
    bool fillFromEnd = false;    // fill from the right (or top; radial: counter-clockwise)
    float cornerRadius = 0;      // canvas units, for shapes without a picture

    void draw(UiPainter& painter, float alpha) override;

private:
    void drawRadial(UiPainter& painter, Color color);
};

// Clips everything below its object to its rectangle (a scroll view's viewport).
class RectMask : public Component {};

} // namespace updraft
