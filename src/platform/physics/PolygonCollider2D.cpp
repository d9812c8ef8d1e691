#include "PolygonCollider2D.h"

#include <algorithm>
#include <cmath>
#include <map>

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

bool isStrictlyConvex(const std::vector<Vec2>& p) {
    for (size_t i = 0; i < p.size(); ++i)
        if (cross(p[i], p[(i + 1) % p.size()], p[(i + 2) % p.size()]) <= 0) return false;
    return true;
}

// The two pieces joined along their shared edge when that gives a strictly convex polygon
// within Box2D's corner limit; empty otherwise. Both are counter-clockwise.
std::vector<Vec2> joined(const std::vector<Vec2>& a, const std::vector<Vec2>& b) {
    if (a.size() + b.size() - 2 > maxConvexCorners) return {};
    for (size_t i = 0; i < a.size(); ++i) {
        const Vec2 from = a[i], to = a[(i + 1) % a.size()];
        for (size_t k = 0; k < b.size(); ++k) {
            if (!(b[k] == to && b[(k + 1) % b.size()] == from)) continue;
            // All of a from `to` round to `from`, then b's corners between `from` and `to`.
            std::vector<Vec2> out;
            out.reserve(a.size() + b.size() - 2);
            for (size_t n = 0; n < a.size(); ++n) out.push_back(a[(i + 1 + n) % a.size()]);
            for (size_t n = 2; n < b.size(); ++n) out.push_back(b[(k + n) % b.size()]);
            return isStrictlyConvex(out) ? out : std::vector<Vec2>{};
        }
    }
    return {};
}

// Joins neighbouring triangles into convex pieces of up to Box2D's corner limit: the same
// outline in far fewer fixtures.
void mergeConvex(std::vector<std::vector<Vec2>>& pieces) {
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < pieces.size() && !merged; ++i) {
            for (size_t k = i + 1; k < pieces.size() && !merged; ++k) {
                std::vector<Vec2> both = joined(pieces[i], pieces[k]);
                if (both.empty()) continue;
                pieces[i] = std::move(both);
                pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(k));
                merged = true;
            }
        }
    }
}

std::vector<std::vector<Vec2>> piecesOf(const std::vector<Vec2>& shifted) {
    std::vector<std::vector<Vec2>> pieces;
    if (shifted.size() < 3) return pieces;
    std::vector<Vec2> p = shifted;
    if (signedArea(p) < 0) std::reverse(p.begin(), p.end());
    if (p.size() <= maxConvexCorners && isConvex(p)) {
        pieces.push_back(std::move(p));
        return pieces;
    }
    triangulate(std::move(p), pieces);
    mergeConvex(pieces);
    return pieces;
}

bool lessByCorners(const std::vector<Vec2>& a, const std::vector<Vec2>& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](Vec2 p, Vec2 q) { return p.x != q.x ? p.x < q.x : p.y < q.y; });
}

// The pieces of every shifted outline met so far: the copies of one obstacle share one
// decomposition, made when the first of them takes part.
using PieceMemo =
    std::map<std::vector<Vec2>, std::shared_ptr<const std::vector<std::vector<Vec2>>>, decltype(&lessByCorners)>;

PieceMemo& pieceMemo() {
    static PieceMemo memo(&lessByCorners);
    return memo;
}

} // namespace

void PolygonCollider2D::setPoints(std::vector<Vec2> value) {
    outline = std::move(value);
    pieces = nullptr;
    shapeChanged();
}

std::vector<std::vector<Vec2>> PolygonCollider2D::convexPieces() const { return *sharedPieces(); }

const std::shared_ptr<const std::vector<std::vector<Vec2>>>& PolygonCollider2D::sharedPieces() const {
    if (pieces && piecesOffset == offset()) return pieces;
    thread_local std::vector<Vec2> shifted;
    shifted.clear();
    for (Vec2 corner : outline) shifted.push_back(corner + offset());
    PieceMemo& memo = pieceMemo();
    auto known = memo.find(shifted);
    // Outlines made at run time (ever new shapes) would fill it: it starts over, while the
    // colliders keep the pieces they hold.
    if (known == memo.end() && memo.size() >= 512) memo.clear();
    if (known == memo.end())
        known = memo.emplace(shifted, std::make_shared<const std::vector<std::vector<Vec2>>>(piecesOf(shifted))).first;
    pieces = known->second;
    piecesOffset = offset();
    return pieces;
}

void PolygonCollider2D::buildShapes(std::vector<Shape>& out) const {
    for (const auto& piece : *sharedPieces()) out.push_back(Shape::polygon(piece));
}

} // namespace updraft
