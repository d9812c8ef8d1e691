#include "BoxCollider2D.h"

namespace updraft {

void BoxCollider2D::setSize(Vec2 value) {
    boxSize = value;
    shapeChanged();
}

void BoxCollider2D::buildShapes(std::vector<Shape>& out) const {
    Vec2 half = boxSize * 0.5f, at = offset();
    out.push_back({{at + Vec2{-half.x, -half.y}, at + Vec2{half.x, -half.y}, at + Vec2{half.x, half.y},
                    at + Vec2{-half.x, half.y}},
                   {},
                   0});
}

} // namespace updraft
