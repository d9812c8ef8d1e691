#pragma once

#include "platform/core/Math.h"
#include "platform/core/Transform.h"

#include <array>
#include <span>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;

namespace updraft {

class Transform;
class TextTextureCache;

// Draws the interface into the display's renderer. Every shape is given in screen pixels
// with the origin at the lower-left corner; quads are (lower-left, upper-left, upper-right,
// lower-right), so rotated and scaled elements draw true.
class UiPainter {
public:
    using Quad = std::array<Vec2, 4>;

    UiPainter(SDL_Renderer* renderer, Vec2 screenPixels, TextTextureCache* texts = nullptr);

    void fillQuad(const Quad& corners, Color color);
    // A rectangle of the element's own space with rounded corners of `radius` (own units).
    void fillRoundedRect(const Transform& transform, Rect local, float radius, Color color);
    // A convex polygon, points in screen pixels.
    void fillPolygon(std::span<const Vec2> points, Color color);
    // Draws `texture` (its region uv, fractions of the texture, lower-left origin) into the quad.
    void drawTexture(SDL_Texture* texture, Rect uv, const Quad& corners, Color color);
    // A textured fan from points[0]; uvs as fractions of the texture, lower-left origin.
    void drawTexturedFan(SDL_Texture* texture, const std::vector<Vec2>& points, const std::vector<Vec2>& uvs,
                         Color color);

    // Limits drawing to a rectangle (given like the points; intersected with any limit in force).
    void pushClip(Rect screen);
    void popClip();
    bool isClippedAway(const Quad& corners) const;

    // Maps the points given to screen pixels: identity for overlay canvases, the camera's
    // world-to-screen map for a canvas that lives in the world.
    void setView(const Affine2& worldToScreen);
    const Affine2& view() const { return viewMap; }
    // Screen pixels per unit of the points given.
    float viewScale() const;

    SDL_Renderer* renderer() const { return sdl; }
    TextTextureCache* textCache() const { return texts; }
    Vec2 screenSize() const { return screen; }

private:
    void applyClip();
    Vec2 viewed(Vec2 p) const;
    Quad viewed(const Quad& q) const;
    SDL_Renderer* sdl;
    Vec2 screen;
    Affine2 viewMap;
    bool identityView = true;
    TextTextureCache* texts;
    std::vector<Rect> clips;
};

} // namespace updraft
