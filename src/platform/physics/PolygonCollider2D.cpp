#include "PolygonCollider2D.h"

#include <cmath>

namespace updraft {
namespace {

constexpr size_t maxConvexCorners = 8; // Box2D's limit for one polygon

float cross(Vec2 o, Vec2 a, Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

float signedArea(const std::vector<Vec2>& p) {
    float area = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const Vec2& a = p[i];
        const Vec2& b = p[(i + 1) % p.size()];
        area += a.x * b.y - b.x * a.y;
    }
    return area / 2;
}

bool isConvex(const std::vector<Vec2>& p) {
    bool negative = false, positive = false;
    for (size_t i = 0; i < p.size(); ++i) {
        float turn = cross(p[i], p[(i + 1) % p.size()], p[(i + 2) % p.size()]);
        negative = negative || turn < 0;
        positive = positive || turn > 0;
    }
    return !(negative && positive);
}

bool insideTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
    return cross(a, b, p) >= 0 && cross(b, c, p) >= 0 && cross(c, a, p) >= 0;
}

// Ear clipping of a counter-clockwise simple polygon.
void triangulate(std::vector<Vec2> p, std::vector<std::vector<Vec2>>& out) {
    while (p.size() > 3) {
        bool clipped = false;
        for (size_t i = 0; i < p.size() && !clipped; ++i) {
            size_t prev = (i + p.size() - 1) % p.size(), next = (i + 1) % p.size();
            if (cross(p[prev], p[i], p[next]) <= 0) continue; // a reflex corner is no ear
            bool empty = true;
            for (size_t k = 0; k < p.size() && empty; ++k)
                if (k != prev && k != i && k != next && insideTriangle(p[k], p[prev], p[i], p[next])) empty = false;
            if (!empty) continue;
            out.push_back({p[prev], p[i], p[next]});
            p.erase(p.begin() + static_cast<std::ptrdiff_t>(i));
            clipped = true;
        }
        if (!clipped) return; // not simple: keep what was cut so far
    }
    out.push_back(p);
}

} // namespace

void PolygonCollider2D::setPoints(std::vector<Vec2> value) {
    outline = std::move(value);
    shapeChanged();
}

void PolygonCollider2D::buildShapes(std::vector<Shape>& out) const {
    if (outline.size() < 3) return;
    std::vector<Vec2> p;
    p.reserve(outline.size());
    for (Vec2 corner : outline) p.push_back(corner + offset());
    if (signedArea(p) < 0) std::reverse(p.begin(), p.end());
    if (p.size() <= maxConvexCorners && isConvex(p)) {
        out.push_back({std::move(p), {}, 0});
        return;
    }
    std::vector<std::vector<Vec2>> triangles;
    triangulate(std::move(p), triangles);
    for (auto& t : triangles) out.push_back({std::move(t), {}, 0});
}

} // namespace updraft
