#include "UiPainter.h"

#include "platform/core/Transform.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace updraft {
namespace {

SDL_Color toSdl(Color c) {
    // Clamps first, because converting an out-of-range float to Uint8 is undefined. Adding 0.5
    // rounds to nearest: 0.5 becomes 127.5, then 128.
    auto channel = [](float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
}

// The corners (lower left, upper left, upper right, lower right) of an upright rectangle
// as an SDL rectangle, or nothing when the quad is turned or mirrored. Upright quads take
// SDL's rectangle calls, which the software renderer runs many times faster than geometry.
std::optional<SDL_FRect> uprightRect(const UiPainter::Quad& q, float screenHeight) {
    constexpr float eps = 1e-3f;
    bool upright = std::abs(q[0].x - q[1].x) < eps && std::abs(q[2].x - q[3].x) < eps &&
                   std::abs(q[0].y - q[3].y) < eps && std::abs(q[1].y - q[2].y) < eps;
    if (!upright || q[3].x <= q[0].x || q[1].y <= q[0].y) return std::nullopt;
    // SDL's software renderer cuts a copy's place and its size to whole pixels apart, so two
    // pieces that meet (a nine-sliced pill, tiles) could leave a column of pixels between them:
    // each edge goes to its nearest whole pixel instead, where the next piece's edge goes too.
    float left = std::round(q[0].x), right = std::round(q[3].x);
    float top = std::round(screenHeight - q[1].y), bottom = std::round(screenHeight - q[0].y);
    return SDL_FRect{left, top, right - left, bottom - top};
}

// The pixels of a texture that `uv` (fractions, origin at the lower left) covers.
SDL_Rect sourceRect(SDL_Texture* texture, Rect uv) {
    int w = 0, h = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
    return {static_cast<int>(std::lround(uv.x * static_cast<float>(w))),
            static_cast<int>(std::lround((1 - uv.y - uv.height) * static_cast<float>(h))),
            static_cast<int>(std::lround(uv.width * static_cast<float>(w))),
            static_cast<int>(std::lround(uv.height * static_cast<float>(h)))};
}

// A turned or mirrored rectangle (corners as for uprightRect) drawn as one rotated copy; false
// when the quad is sheared. Triangles would do on an accelerated renderer, but SDL's software
// renderer takes two triangles that cover an upright rectangle for a copy of it and maps the
// texture of a quarter turn wrongly (mirrored and squeezed): the window and the headless
// pictures would differ.
bool drawTurnedCopy(SDL_Renderer* sdl, SDL_Texture* texture, Rect uv, const UiPainter::Quad& q, SDL_Color c,
                    float screenHeight) {
    Vec2 bottom = q[3] - q[0], left = q[1] - q[0];
    float width = bottom.length(), height = left.length();
    if (width <= 0 || height <= 0 || std::fabs(bottom.x * left.x + bottom.y * left.y) >= 1e-3f * width * height)
        return false;
    bool mirrored = bottom.x * left.y - bottom.y * left.x < 0;
    Vec2 pictureBottom = mirrored ? q[0] - q[3] : bottom; // the unmirrored picture's bottom edge
    float angle = std::atan2(pictureBottom.y, pictureBottom.x) * radToDeg;
    Vec2 centre = (q[0] + q[2]) * 0.5f;
    SDL_Rect source = sourceRect(texture, uv);
    SDL_FRect target{centre.x - width / 2, screenHeight - centre.y - height / 2, width, height};
    SDL_SetTextureColorMod(texture, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(texture, c.a);
    // SDL turns clockwise on a screen whose y grows downwards: the same sense as -angle here.
    SDL_RenderCopyExF(sdl, texture, &source, &target, -angle, nullptr, mirrored ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
    return true;
}

} // namespace

UiPainter::UiPainter(SDL_Renderer* renderer, Vec2 screenPixels, TextTextureCache* textTextures)
    : sdl(renderer), screen(screenPixels), texts(textTextures) {}

// Affects later calls only. Clips already pushed were stored in screen pixels and do not move with
// the view.
void UiPainter::setView(const Affine2& worldToScreen) {
    viewMap = worldToScreen;
    // Exact comparison is enough: a map that is merely close to identity takes the general path
    // and still draws correctly.
    identityView =
        viewMap.a == 1 && viewMap.b == 0 && viewMap.c == 0 && viewMap.d == 1 && viewMap.tx == 0 && viewMap.ty == 0;
}

// (c, d) is where the map sends the unit y vector, so its length is the vertical scale even under
// rotation. With c = 30 and d = 40 the scale is 50.
float UiPainter::viewScale() const { return Vec2{viewMap.c, viewMap.d}.length(); }

Vec2 UiPainter::viewed(Vec2 p) const { return identityView ? p : viewMap.apply({p.x, p.y, 0}).xy(); }

UiPainter::Quad UiPainter::viewed(const Quad& q) const {
    if (identityView) return q;
    return {viewed(q[0]), viewed(q[1]), viewed(q[2]), viewed(q[3])};
}

void UiPainter::fillQuad(const Quad& given, Color color) {
    const Quad q = viewed(given);
    // The clip test needs the mapped quad, because clips are held in screen pixels.
    if (color.a <= 0 || isClippedAway(q)) return;
    SDL_Color c = toSdl(color);
    if (auto rect = uprightRect(q, screen.y)) {
        SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(sdl, c.r, c.g, c.b, c.a);
        SDL_RenderFillRectF(sdl, &*rect);
        return;
    }
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i)
        v[i] = {{q[static_cast<size_t>(i)].x, screen.y - q[static_cast<size_t>(i)].y}, c, {0, 0}};
    const int indices[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(sdl, nullptr, v, 4, indices, 6);
}

void UiPainter::fillPolygon(std::span<const Vec2> points, Color color) {
    if (color.a <= 0 || points.size() < 3) return;
    SDL_Color c = toSdl(color);
    // Kept from call to call and frame to frame: drawing the interface allocates nothing.
    thread_local std::vector<SDL_Vertex> v;
    thread_local std::vector<int> indices;
    // Resizing matches the buffer to this call's point count, and the loop overwrites every
    // vertex, so nothing from an earlier polygon remains.
    v.resize(points.size());
    indices.clear();
    for (size_t i = 0; i < points.size(); ++i) {
        Vec2 p = viewed(points[i]);
        v[i] = {{p.x, screen.y - p.y}, c, {0, 0}};
    }
    // Fans out from point 0: five points give triangles 0 1 2, 0 2 3 and 0 3 4. This fills the
    // shape correctly only if it is convex.
    for (size_t i = 1; i + 1 < points.size(); ++i) {
        indices.push_back(0);
        indices.push_back(static_cast<int>(i));
        indices.push_back(static_cast<int>(i + 1));
    }
    SDL_RenderGeometry(sdl, nullptr, v.data(), static_cast<int>(v.size()), indices.data(),
                       static_cast<int>(indices.size()));
}

void UiPainter::fillRoundedRect(const Transform& t, Rect r, float radius, Color color) {
    // Opposite corners may not overlap, so the radius is at most half the shorter side: a 100 by
    // 40 rectangle asked for 30 gets 20.
    radius = std::min({radius, r.width * 0.5f, r.height * 0.5f});
    // Corners this small, and zero or negative radii, are drawn as a plain quad, which can use the
    // fast rectangle call.
    if (radius <= 0.5f) {
        fillQuad({t.transformPoint({r.x, r.y, 0}).xy(), t.transformPoint({r.x, r.y + r.height, 0}).xy(),
                  t.transformPoint({r.x + r.width, r.y + r.height, 0}).xy(),
                  t.transformPoint({r.x + r.width, r.y, 0}).xy()},
                 color);
        return;
    }
    // A convex outline: eight segments per corner are smooth at phone sizes.
    constexpr int segments = 8;
    thread_local std::vector<Vec2> outline;
    outline.clear();
    // Counter-clockwise from the upper right, so that corner number times 90 degrees is the angle
    // at which each arc starts.
    const Vec2 centres[4] = {{r.x + r.width - radius, r.y + r.height - radius},
                             {r.x + radius, r.y + r.height - radius},
                             {r.x + radius, r.y + radius},
                             {r.x + r.width - radius, r.y + radius}};
    for (int corner = 0; corner < 4; ++corner)
        for (int s = 0; s <= segments; ++s) {
            // Both ends of each arc are included, giving 36 points; the straight sides arise
            // between one arc's end and the next one's start. For corner 1, step 4 the angle is 90
            // + 45 = 135 degrees.
            float angle = (static_cast<float>(corner) * 90.0f + static_cast<float>(s) * 90.0f / segments) * degToRad;
            Vec2 p = centres[corner] + Vec2{std::cos(angle), std::sin(angle)} * radius;
            outline.push_back(t.transformPoint({p.x, p.y, 0}).xy());
        }
    // The outline is not mapped by the view here, because fillPolygon does that; doing it twice
    // would misplace the shape.
    fillPolygon(outline, color);
}

void UiPainter::drawTexture(SDL_Texture* texture, Rect uv, const Quad& given, Color color) {
    const Quad q = viewed(given);
    if (!texture || color.a <= 0 || isClippedAway(q)) return;
    SDL_Color c = toSdl(color);
    if (auto rect = uprightRect(q, screen.y)) {
        SDL_Rect source = sourceRect(texture, uv);
        SDL_SetTextureColorMod(texture, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(texture, c.a);
        SDL_RenderCopyF(sdl, texture, &source, &*rect);
        return;
    }
    if (drawTurnedCopy(sdl, texture, uv, q, c, screen.y)) return;
    // uv has its origin at the lower left; SDL's texture coordinates start at the top.
    const SDL_FPoint tex[4] = {{uv.x, 1 - uv.y},
                               {uv.x, 1 - (uv.y + uv.height)},
                               {uv.x + uv.width, 1 - (uv.y + uv.height)},
                               {uv.x + uv.width, 1 - uv.y}};
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i)
        v[i] = {{q[static_cast<size_t>(i)].x, screen.y - q[static_cast<size_t>(i)].y}, c, tex[i]};
    const int indices[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(sdl, texture, v, 4, indices, 6);
}

void UiPainter::drawTexturedFan(SDL_Texture* texture, const std::vector<Vec2>& points, const std::vector<Vec2>& uvs,
                                Color color) {
    // Points and uvs are paired by index, so lists of different lengths draw nothing.
    if (!texture || points.size() < 3 || points.size() != uvs.size() || color.a <= 0) return;
    SDL_Color c = toSdl(color);
    thread_local std::vector<SDL_Vertex> v;
    thread_local std::vector<int> indices;
    v.clear();
    indices.clear();
    for (size_t i = 0; i < points.size(); ++i) {
        Vec2 p = viewed(points[i]);
        v.push_back({{p.x, screen.y - p.y}, c, {uvs[i].x, 1 - uvs[i].y}});
    }
    for (size_t i = 1; i + 1 < points.size(); ++i) {
        indices.push_back(0);
        indices.push_back(static_cast<int>(i));
        indices.push_back(static_cast<int>(i + 1));
    }
    SDL_RenderGeometry(sdl, texture, v.data(), static_cast<int>(v.size()), indices.data(),
                       static_cast<int>(indices.size()));
}

void UiPainter::pushClip(Rect given) {
    Rect r = given;
    if (!identityView) {
        // SDL clips only to upright rectangles, so a turned clip is widened to the box around its
        // four mapped corners.
        Quad q =
            viewed(Quad{Vec2{given.x, given.y}, Vec2{given.x, given.y + given.height},
                        Vec2{given.x + given.width, given.y + given.height}, Vec2{given.x + given.width, given.y}});
        float x0 = q[0].x, x1 = q[0].x, y0 = q[0].y, y1 = q[0].y;
        for (auto& p : q) {
            x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        }
        r = {x0, y0, x1 - x0, y1 - y0};
    }
    if (!clips.empty()) {
        const Rect& o = clips.back();
        float x0 = std::max(r.x, o.x), y0 = std::max(r.y, o.y);
        float x1 = std::min(r.x + r.width, o.x + o.width), y1 = std::min(r.y + r.height, o.y + o.height);
        // Clips that do not meet give a size of zero rather than a negative one: spans 0 to 100
        // and 150 to 200 yield x0 = 150, x1 = 100 and width 0.
        r = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
    }
    clips.push_back(r);
    applyClip();
}

// Each stored clip already includes its outer limits, so dropping the top one restores the
// previous limit. An extra pop on an empty stack changes nothing.
void UiPainter::popClip() {
    if (!clips.empty()) clips.pop_back();
    applyClip();
}

void UiPainter::applyClip() {
    if (clips.empty()) {
        SDL_RenderSetClipRect(sdl, nullptr);
        return;
    }
    const Rect& r = clips.back();
    SDL_Rect clip{static_cast<int>(std::floor(r.x)), static_cast<int>(std::floor(screen.y - (r.y + r.height))),
                  static_cast<int>(std::ceil(r.width)), static_cast<int>(std::ceil(r.height))};
    SDL_RenderSetClipRect(sdl, &clip);
}

// Expects corners already mapped by the view. It tests their bounding box, so a turned quad may be
// kept although none of it shows, and one that just touches the edge is kept too.
bool UiPainter::isClippedAway(const Quad& q) const {
    float x0 = q[0].x, x1 = q[0].x, y0 = q[0].y, y1 = q[0].y;
    for (auto& p : q) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    Rect bounds = clips.empty() ? Rect{0, 0, screen.x, screen.y} : clips.back();
    return x1 < bounds.x || x0 > bounds.x + bounds.width || y1 < bounds.y || y0 > bounds.y + bounds.height;
}

} // namespace updraft
