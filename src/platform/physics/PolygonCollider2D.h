#pragma once

#include "platform/physics/Collider2D.h"

#include <vector>

namespace updraft {

// A simple polygon (convex or not, corners in either winding) shifted by the offset. A concave
// outline or one with more than 8 corners is split into triangles.
class PolygonCollider2D : public Collider2D {
public:
    PolygonCollider2D() = default;
    explicit PolygonCollider2D(std::vector<Vec2> points) : outline(std::move(points)) {}
    const std::vector<Vec2>& points() const { return outline; }
    void setPoints(std::vector<Vec2> value);

protected:
    void buildShapes(std::vector<Shape>& out) const override;

private:
    std::vector<Vec2> outline{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
};

} // namespace updraft
