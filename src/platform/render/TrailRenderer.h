#pragma once

#include "platform/render/Renderer.h"

#include <deque>

namespace updraft {

// A ribbon left behind by its moving object: a point is laid whenever the object has moved
// minVertexDistance, and a point older than `time` seconds of game time is dropped, so
// shortening `time` shortens the trail at once. The ribbon narrows from startWidth at the
// object to endWidth at its tail and blends from startColor to endColor.
class TrailRenderer : public Renderer {
public:
    float time = 1;          // the trail's length in seconds
    float startWidth = 0.3f; // world units
    float endWidth = 0;
    Color startColor = Color::white();
    Color endColor{1, 1, 1, 0};
    float minVertexDistance = 0.05f;

    // New points are laid while emitting; points already laid age out either way.
    bool emitting() const { return isEmitting; }
    void setEmitting(bool value) { isEmitting = value; }
    // Removes every point.
    void clear() { points.clear(); }
    size_t pointCount() const { return points.size(); }

    void onEnable() override;
    void lateUpdate() override;
    Rect worldBounds() const override;
    void draw(DrawContext& context, const WorldView& view) override;

private:
    struct Point {
        Vec2 position;
        double laidAt;
    };
    std::deque<Point> points; // oldest first
    bool isEmitting = true;
};

} // namespace updraft
