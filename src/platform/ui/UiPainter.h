#pragma once

#include "platform/core/Math.h"

#include <array>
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
    void fillPolygon(const std::vector<Vec2>& points, Color color);
    // Draws `texture` (its region uv, fractions of the texture, lower-left origin) into the quad.
    void drawTexture(SDL_Texture* texture, Rect uv, const Quad& corners, Color color);

    // Limits drawing to a screen rectangle (intersected with any limit in force).
    void pushClip(Rect screen);
    void popClip();
    bool isClippedAway(const Quad& corners) const;

    SDL_Renderer* renderer() const { return sdl; }
    TextTextureCache* textCache() const { return texts; }
    Vec2 screenSize() const { return screen; }

private:
    void applyClip();
    SDL_Renderer* sdl;
    Vec2 screen;
    TextTextureCache* texts;
    std::vector<Rect> clips;
};

} // namespace updraft
