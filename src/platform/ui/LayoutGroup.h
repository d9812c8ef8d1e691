#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace updraft {

struct Padding {
    float left = 0, right = 0, top = 0, bottom = 0;
};

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

// Places the active children of its object. The interface system runs it before laying out
// the children, every frame; children keep their own pivot.
class LayoutGroup : public Component {
public:
    Padding padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;
    virtual void arrangeChildren() = 0;
};

// Stacks children from the top down, `spacing` apart. With controlChildWidth each child is
// stretched to the group's inner width; heights are the children's own.
class VerticalLayoutGroup : public LayoutGroup {
public:
    float spacing = 0;
    bool controlChildWidth = true;
    void arrangeChildren() override;
};

// Places children in cells of `cellSize`, `spacing` apart, row by row from the upper left;
// with a fixed column count the rows hold exactly that many cells.
class GridLayoutGroup : public LayoutGroup {
public:
    enum class Constraint { Flexible, FixedColumnCount };
    Vec2 cellSize{100, 100};
    Vec2 spacing;
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;
    void arrangeChildren() override;
};

} // namespace updraft
