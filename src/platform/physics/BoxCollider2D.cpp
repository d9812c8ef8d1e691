/*
 * Supplies the rectangle as one polygon reaching half the size to each side of the offset;
 * resizing only marks the fixtures for rebuilding.
 */
#include "BoxCollider2D.h"

namespace updraft {

void BoxCollider2D::setSize(Vec2 value) {
    boxSize = value;
    shapeChanged();
}

void BoxCollider2D::buildShapes(std::vector<Shape>& out) const {
    Vec2 half = boxSize * 0.5f, at = offset();
    const std::array<Vec2, 4> corners{at + Vec2{-half.x, -half.y}, at + Vec2{half.x, -half.y},
                                      at + Vec2{half.x, half.y}, at + Vec2{-half.x, half.y}};
    out.push_back(Shape::polygon(corners));
}

} // namespace updraft
