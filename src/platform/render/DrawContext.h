#pragma once

#include "platform/core/Math.h"
#include "platform/render/Material.h"
#include "platform/render/Sprite.h"

#include <array>
#include <optional>
#include <span>

struct SDL_Renderer;
struct SDL_FRect;

namespace updraft {

class Texture;

// A corner of a triangle: screen pixels (origin lower-left), colour, texture coordinate (0..1
// across the texture, from its top-left corner).
struct Vertex {
    Vec2 position;
    Color color;
    Vec2 uv;
};

// Draws into the open display for one frame, in screen pixels with the origin at the
// lower-left corner (the space of Input and Camera::worldToScreenPoint). Render passes get
// one; nothing here keeps state across frames except the clip rectangle, which a pass must
// reset (setClip(std::nullopt)) when it is done.
class DrawContext {
public:
    explicit DrawContext(SDL_Renderer* renderer);

    Vec2 pixelSize() const { return size; }
    SDL_Renderer* sdlRenderer() const { return renderer; }

    void clear(Color color);
    // Limits drawing to a screen rectangle (scroll views, camera viewports); nullopt: none.
    void setClip(std::optional<Rect> screen);

    void fillRect(Rect screen, Color color, BlendMode blend = BlendMode::Alpha);
    // A part of a texture stretched over an upright screen rectangle, mirrored as asked.
    void image(Texture& texture, PixelRect source, Rect screen, Color tint, BlendMode blend = BlendMode::Alpha,
               bool flipX = false, bool flipY = false);
    // A part of a texture over any four screen corners, given for the source's lower-left,
    // lower-right, upper-right and upper-left corners in that order. Upright, unsheared
    // quads take the fast path of image().
    void quad(Texture& texture, PixelRect source, const std::array<Vec2, 4>& corners, Color tint,
              BlendMode blend = BlendMode::Alpha);
    // A sprite stretched over a screen rectangle; a sprite with a border is nine-sliced (the
    // border strips keep their pixel size times `borderScale`).
    void sprite(const Sprite& sprite, Rect screen, Color tint, BlendMode blend = BlendMode::Alpha,
                float borderScale = 1.0f);
    // Triangles (three indices each); texture may be null for plain colour.
    void triangles(Texture* texture, std::span<const Vertex> vertices, std::span<const int> indices,
                   BlendMode blend = BlendMode::Alpha);

    // The screen pixels (SDL's, rows from the top, possibly beyond the screen) that quad() with
    // these arguments paints fully opaque, whatever was drawn there before; empty when it
    // blends or is not an upright rectangle. The world pass skips its clear under them.
    PixelRect opaqueArea(const Texture& texture, const std::array<Vec2, 4>& corners, Color tint,
                         BlendMode blend = BlendMode::Alpha) const;

private:
    // SDL's rectangle for a screen rectangle (origin lower-left).
    SDL_FRect toSdl(Rect screen) const;

    SDL_Renderer* renderer;
    Vec2 size;
    bool software = false; // SDL's software renderer: scaled copies come from stretched copies
    PixelRect viewport;    // the renderer's, in output pixels
    bool wholeViewport = true;
};

} // namespace updraft
