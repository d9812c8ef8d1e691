#pragma once

#include "platform/physics/Collider2D.h"

namespace updraft {

// A circle around the offset. A stretched object gives the circle its larger scale.
class CircleCollider2D : public Collider2D {
public:
    CircleCollider2D() = default;
    explicit CircleCollider2D(float radius) : circleRadius(radius) {}
    float radius() const { return circleRadius; }
    void setRadius(float value);

protected:
    void buildShapes(std::vector<Shape>& out) const override;

private:
    float circleRadius = 0.5f;
};

} // namespace updraft
