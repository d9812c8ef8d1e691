#pragma once

#include "platform/physics/Collider2D.h"

#include <memory>
#include <vector>

namespace updraft {

// A simple polygon (convex or not, corners in either winding) shifted by the offset. A concave
// outline or one with more than 8 corners is split into convex pieces of up to 8 corners
// (Box2D's limit), each one fixture.
class PolygonCollider2D : public Collider2D {
public:
    PolygonCollider2D() = default;
    explicit PolygonCollider2D(std::vector<Vec2> points) : outline(std::move(points)) {}
    const std::vector<Vec2>& points() const { return outline; }
    void setPoints(std::vector<Vec2> value);
    // The counter-clockwise convex pieces the physics world builds from the shifted outline.
    std::vector<std::vector<Vec2>> convexPieces() const;

protected:
    void buildShapes(std::vector<Shape>& out) const override;

private:
    // The pieces, shared by every collider with the same shifted outline; made again when the
    // outline or the offset changes.
    const std::shared_ptr<const std::vector<std::vector<Vec2>>>& sharedPieces() const;

    std::vector<Vec2> outline{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    mutable std::shared_ptr<const std::vector<std::vector<Vec2>>> pieces;
    mutable Vec2 piecesOffset;
};

} // namespace updraft
