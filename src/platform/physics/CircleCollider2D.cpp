/*
 * Supplies one circle in local space; a new radius only marks the fixtures for rebuilding.
 */
#include "CircleCollider2D.h"

namespace updraft {

void CircleCollider2D::setRadius(float value) {
    circleRadius = value;
    shapeChanged();
}

void CircleCollider2D::buildShapes(std::vector<Shape>& out) const {
    out.push_back(Shape::circle(offset(), circleRadius));
}

} // namespace updraft
