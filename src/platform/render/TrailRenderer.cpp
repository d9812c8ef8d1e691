/*
 * Records where the object has been and draws it as a ribbon of triangles. lateUpdate() drops
 * expired points and lays new ones; draw() puts the object's current position in front of them, so
 * the ribbon reaches the object between points. Age, not distance, sets width and colour.
 */
#include "TrailRenderer.h"

#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/render/DrawContext.h"
#include "platform/render/Texture.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace updraft {

void TrailRenderer::onEnable() {
    Renderer::onEnable();
    points.clear(); // a trail switched back on starts afresh at its object
}

// Points are stored oldest first, so checking the front is enough. Expiry comes before the
// emitting test, so a stopped trail still fades.
void TrailRenderer::lateUpdate() {
    double now = Time::time();
    while (!points.empty() && now - points.front().laidAt > time) points.pop_front();
    if (!isEmitting) return;
    Vec2 at = transform().position().xy();
    if (points.empty() || Vec2::distance(points.back().position, at) >= minVertexDistance) points.push_back({at, now});
}

Rect TrailRenderer::worldBounds() const {
    Vec2 at = transform().position().xy();
    float minX = at.x, maxX = at.x, minY = at.y, maxY = at.y;
    for (const Point& p : points) {
        minX = std::min(minX, p.position.x);
        maxX = std::max(maxX, p.position.x);
        minY = std::min(minY, p.position.y);
        maxY = std::max(maxY, p.position.y);
    }
    // Half the wider end, as the ribbon extends that far either side of its points.
    float pad = std::max(startWidth, endWidth) / 2;
    return {minX - pad, minY - pad, maxX - minX + 2 * pad, maxY - minY + 2 * pad};
}

void TrailRenderer::draw(DrawContext& context, const WorldView& view) {
    // Also keeps the division by time below from dividing by zero.
    if (time <= 0) return;
    // The ribbon runs from the object (head) back through the points.
    std::vector<Point> line;
    line.reserve(points.size() + 1);
    double now = Time::time();
    Vec2 head = transform().position().xy();
    line.push_back({head, now});
    for (auto it = points.rbegin(); it != points.rend(); ++it)
        if (Vec2::distance(it->position, line.back().position) > 1e-4f) line.push_back(*it);
    if (line.size() < 2) return;

    Color tint = materialTint();
    thread_local std::vector<Vertex> vertices;
    thread_local std::vector<int> indices;
    vertices.clear();
    indices.clear();
    for (size_t i = 0; i < line.size(); ++i) {
        // Across the line's direction at the point (the neighbours' chord), so turns do not fold.
        Vec2 along = line[i > 0 ? i - 1 : i].position - line[i + 1 < line.size() ? i + 1 : i].position;
        float length = along.length();
        // Neighbours at the same spot give no direction, so a fixed side avoids dividing by zero.
        Vec2 side = length > 0 ? Vec2{-along.y / length, along.x / length} : Vec2{0, 1};
        // With time 2, a point laid 0.5 s ago has age 0.25; widths 0.3 to 0 then give 0.225.
        float age = static_cast<float>(std::clamp((now - line[i].laidAt) / time, 0.0, 1.0));
        float half = lerp(startWidth, endWidth, age) / 2 * view.pixelsPerUnit;
        Color c = Color::lerp(startColor, endColor, age) * tint;
        Vec2 centre = view.toScreen(line[i].position);
        float v = static_cast<float>(i) / static_cast<float>(line.size() - 1);
        vertices.push_back({centre + side * half, c, {v, 0}});
        vertices.push_back({centre - side * half, c, {v, 1}});
        if (i == 0) continue;
        int base = static_cast<int>(2 * i);
        // Joins this pair of vertices to the previous one: for i = 1, triangles 0, 1, 2 and 1, 3,
        // 2.
        indices.insert(indices.end(), {base - 2, base - 1, base, base - 1, base + 1, base});
    }
    Texture* picture = material() && material()->texture() ? material()->texture().get() : nullptr;
    context.triangles(picture, vertices, indices, blendMode());
}

} // namespace updraft
