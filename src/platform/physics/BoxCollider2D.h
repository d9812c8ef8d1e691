#pragma once

#include "platform/physics/Collider2D.h"

namespace updraft {

// An upright rectangle of `size` centred on the offset.
class BoxCollider2D : public Collider2D {
public:
    BoxCollider2D() = default;
    explicit BoxCollider2D(Vec2 size) : boxSize(size) {}
    Vec2 size() const { return boxSize; }
    void setSize(Vec2 value);

protected:
    void buildShapes(std::vector<Shape>& out) const override;

private:
    Vec2 boxSize{1, 1};
};

} // namespace updraft
