#include "DrawContext.h"

#include "platform/render/Texture.h"

#include <SDL.h>

#include <cmath>
#include <vector>

namespace updraft {
namespace {

Uint8 channel(float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

SDL_BlendMode sdlBlend(BlendMode mode) { return mode == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND; }

void applyTint(SDL_Texture* texture, Color tint, BlendMode blend) {
    SDL_SetTextureColorMod(texture, channel(tint.r), channel(tint.g), channel(tint.b));
    SDL_SetTextureAlphaMod(texture, channel(tint.a));
    SDL_SetTextureBlendMode(texture, sdlBlend(blend));
}

bool nearlyEqual(float a, float b) { return std::fabs(a - b) < 1e-3f; }

// A picture whose every pixel is opaque, drawn at full alpha over what is there, replaces it:
// drawn without blending, the same pixels come at a fraction of the cost.
bool paintsOpaque(const Texture& texture, Color tint, BlendMode blend) {
    return blend == BlendMode::Alpha && channel(tint.a) == 255 && texture.isOpaque();
}

// The screen rectangle (origin lower-left) of an upright quad and its mirroring; false when
// the quad is turned or sheared.
bool uprightRect(const std::array<Vec2, 4>& c, Rect& screen, bool& flipX, bool& flipY) {
    // Upright: the bottom edge is horizontal and the left edge vertical.
    if (!(nearlyEqual(c[0].y, c[1].y) && nearlyEqual(c[0].x, c[3].x) && nearlyEqual(c[2].x, c[1].x) &&
          nearlyEqual(c[2].y, c[3].y)))
        return false;
    flipX = c[1].x < c[0].x;
    flipY = c[3].y < c[0].y;
    float left = std::min(c[0].x, c[1].x), bottom = std::min(c[0].y, c[3].y);
    screen = {left, bottom, std::fabs(c[1].x - c[0].x), std::fabs(c[3].y - c[0].y)};
    return true;
}

} // namespace

DrawContext::DrawContext(SDL_Renderer* sdl) : renderer(sdl) {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    size = {static_cast<float>(w), static_cast<float>(h)};
    SDL_RendererInfo info;
    software = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    SDL_Rect area;
    SDL_RenderGetViewport(renderer, &area);
    viewport = {area.x, area.y, area.w, area.h};
    wholeViewport = area.x == 0 && area.y == 0 && area.w == w && area.h == h;
}

SDL_FRect DrawContext::toSdl(Rect screen) const {
    return {screen.x, size.y - screen.y - screen.height, screen.width, screen.height};
}

void DrawContext::clear(Color color) {
    SDL_SetRenderDrawColor(renderer, channel(color.r), channel(color.g), channel(color.b), channel(color.a));
    SDL_RenderClear(renderer);
}

void DrawContext::setClip(std::optional<Rect> screen) {
    if (!screen) {
        SDL_RenderSetClipRect(renderer, nullptr);
        return;
    }
    SDL_Rect clip{static_cast<int>(std::floor(screen->x)),
                  static_cast<int>(std::floor(size.y - screen->y - screen->height)),
                  static_cast<int>(std::ceil(screen->width)), static_cast<int>(std::ceil(screen->height))};
    SDL_RenderSetClipRect(renderer, &clip);
}

void DrawContext::fillRect(Rect screen, Color color, BlendMode blend) {
    SDL_SetRenderDrawBlendMode(renderer, sdlBlend(blend));
    SDL_SetRenderDrawColor(renderer, channel(color.r), channel(color.g), channel(color.b), channel(color.a));
    SDL_FRect rect{screen.x, size.y - screen.y - screen.height, screen.width, screen.height};
    SDL_RenderFillRectF(renderer, &rect);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
}

void DrawContext::image(Texture& texture, PixelRect source, Rect screen, Color tint, BlendMode blend, bool flipX,
                        bool flipY) {
    if (screen.width <= 0 || screen.height <= 0 || tint.a <= 0) return;
    SDL_Texture* sdl = texture.sdlTexture(flipX, flipY);
    if (!sdl) return;
    // A mirrored texture holds the source rectangle mirrored too.
    SDL_Rect src{flipX ? texture.width() - source.x - source.width : source.x,
                 flipY ? texture.height() - source.y - source.height : source.y, source.width, source.height};
    SDL_FRect dst = toSdl(screen);
    const bool opaque = paintsOpaque(texture, tint, blend);
    if (software && !SDL_RenderIsClipEnabled(renderer)) {
        // SDL's software renderer stretches a scaled copy into a new surface of the size it
        // covers (its whole size, however little of it shows) and blits that: a copy stretched
        // once to that size (SDL cuts the size to whole pixels as below) draws the same pixels
        // with a plain blit, clipped to the screen exactly.
        const int wide = static_cast<int>(dst.w), high = static_cast<int>(dst.h);
        const bool inside =
            src.x >= 0 && src.y >= 0 && src.x + src.w <= texture.width() && src.y + src.h <= texture.height();
        // Within a smaller viewport (the play area of a wide window) SDL scales a copy that
        // crosses its edge straight into it, cut in proportion: those keep SDL's way.
        const int left = static_cast<int>(dst.x), top = static_cast<int>(dst.y);
        const bool clippedAsSdlDoes =
            wholeViewport || (left >= 0 && top >= 0 && left + wide <= viewport.width && top + high <= viewport.height);
        const std::array<uint8_t, 3> modulation{channel(tint.r), channel(tint.g), channel(tint.b)};
        if ((wide != src.w || high != src.h) && inside && clippedAsSdlDoes) {
            Texture::StretchedCopy ready = texture.stretchedTexture({src.x, src.y, src.w, src.h}, flipX, flipY, wide,
                                                                    high, opaque ? &modulation : nullptr);
            if (ready.texture) {
                src = {0, 0, wide, high};
                if (ready.tinted) { // tinted already: a plain copy
                    SDL_RenderCopyF(renderer, ready.texture, &src, &dst);
                    return;
                }
                sdl = ready.texture;
            }
        }
    }
    applyTint(sdl, tint, blend);
    if (opaque) SDL_SetTextureBlendMode(sdl, SDL_BLENDMODE_NONE);
    SDL_RenderCopyF(renderer, sdl, &src, &dst);
}

PixelRect DrawContext::opaqueArea(const Texture& texture, const std::array<Vec2, 4>& corners, Color tint,
                                  BlendMode blend) const {
    Rect screen;
    bool flipX = false, flipY = false;
    if (!uprightRect(corners, screen, flipX, flipY) || screen.width <= 0 || screen.height <= 0 ||
        !paintsOpaque(texture, tint, blend))
        return {};
    // As SDL places a copy: every coordinate cut towards zero.
    SDL_FRect dst = toSdl(screen);
    return {static_cast<int>(dst.x), static_cast<int>(dst.y), static_cast<int>(dst.w), static_cast<int>(dst.h)};
}

void DrawContext::quad(Texture& texture, PixelRect source, const std::array<Vec2, 4>& c, Color tint, BlendMode blend) {
    Rect upright;
    bool flipX = false, flipY = false;
    if (uprightRect(c, upright, flipX, flipY)) {
        image(texture, source, upright, tint, blend, flipX, flipY);
        return;
    }
    // A turned rectangle (mirrored or not) is one rotated copy. The software renderer's own
    // quad detection maps turned texture coordinates wrongly, so these never reach triangles().
    Vec2 e = c[1] - c[0], f = c[3] - c[0];
    float width = e.length(), height = f.length();
    if (width <= 0 || height <= 0 || tint.a <= 0) return;
    if (std::fabs(e.x * f.x + e.y * f.y) < 1e-3f * width * height) {
        bool mirrored = e.x * f.y - e.y * f.x < 0;
        Vec2 bottom = mirrored ? c[0] - c[1] : e; // the unmirrored picture's bottom edge
        float angle = std::atan2(bottom.y, bottom.x) * radToDeg;
        Vec2 centre = (c[0] + c[2]) * 0.5f;
        SDL_Texture* sdl = texture.sdlTexture(mirrored, false);
        if (!sdl) return;
        applyTint(sdl, tint, blend);
        SDL_Rect src{mirrored ? texture.width() - source.x - source.width : source.x, source.y, source.width,
                     source.height};
        SDL_FRect dst{centre.x - width / 2, size.y - centre.y - height / 2, width, height};
        // SDL turns clockwise on a screen whose y grows downwards: the same sense as -angle here.
        SDL_RenderCopyExF(renderer, sdl, &src, &dst, -angle, nullptr, SDL_FLIP_NONE);
        return;
    }
    float tw = static_cast<float>(texture.width()), th = static_cast<float>(texture.height());
    float u0 = static_cast<float>(source.x) / tw, u1 = static_cast<float>(source.x + source.width) / tw;
    float v0 = static_cast<float>(source.y) / th, v1 = static_cast<float>(source.y + source.height) / th;
    // The source's lower edge is its larger texture row.
    std::array<Vertex, 4> v{Vertex{c[0], tint, {u0, v1}}, Vertex{c[1], tint, {u1, v1}}, Vertex{c[2], tint, {u1, v0}},
                            Vertex{c[3], tint, {u0, v0}}};
    static constexpr int indices[] = {0, 1, 2, 0, 2, 3};
    triangles(&texture, v, indices, blend);
}

void DrawContext::sprite(const Sprite& s, Rect screen, Color tint, BlendMode blend, float borderScale) {
    if (!s.texture) return;
    if (s.border.isEmpty()) {
        image(*s.texture, s.rect, screen, tint, blend);
        return;
    }
    // Nine slices: columns and rows of the source and of the screen rectangle.
    const SliceBorder& b = s.border;
    float scaleX = std::min(borderScale, screen.width / std::max(1.0f, static_cast<float>(b.left + b.right)));
    float scaleY = std::min(borderScale, screen.height / std::max(1.0f, static_cast<float>(b.top + b.bottom)));
    int srcX[4] = {s.rect.x, s.rect.x + b.left, s.rect.x + s.rect.width - b.right, s.rect.x + s.rect.width};
    int srcY[4] = {s.rect.y, s.rect.y + b.top, s.rect.y + s.rect.height - b.bottom, s.rect.y + s.rect.height};
    float dstX[4] = {screen.x, screen.x + b.left * scaleX, screen.x + screen.width - b.right * scaleX,
                     screen.x + screen.width};
    // Screen rows run upwards, source rows downwards.
    float dstY[4] = {screen.y + screen.height, screen.y + screen.height - b.top * scaleY, screen.y + b.bottom * scaleY,
                     screen.y};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            PixelRect src{srcX[col], srcY[row], srcX[col + 1] - srcX[col], srcY[row + 1] - srcY[row]};
            if (src.width <= 0 || src.height <= 0) continue;
            Rect dst{dstX[col], dstY[row + 1], dstX[col + 1] - dstX[col], dstY[row] - dstY[row + 1]};
            image(*s.texture, src, dst, tint, blend);
        }
}

void DrawContext::triangles(Texture* texture, std::span<const Vertex> vertices, std::span<const int> indices,
                            BlendMode blend) {
    if (vertices.empty() || indices.empty()) return;
    SDL_Texture* sdl = texture ? texture->sdlTexture() : nullptr;
    if (texture && !sdl) return;
    if (sdl) {
        SDL_SetTextureColorMod(sdl, 255, 255, 255);
        SDL_SetTextureAlphaMod(sdl, 255);
        SDL_SetTextureBlendMode(sdl, sdlBlend(blend));
    } else {
        SDL_SetRenderDrawBlendMode(renderer, sdlBlend(blend));
    }
    thread_local std::vector<SDL_Vertex> converted;
    converted.resize(vertices.size());
    for (size_t i = 0; i < vertices.size(); ++i) {
        const Vertex& v = vertices[i];
        converted[i] = SDL_Vertex{{v.position.x, size.y - v.position.y},
                                  {channel(v.color.r), channel(v.color.g), channel(v.color.b), channel(v.color.a)},
                                  {v.uv.x, v.uv.y}};
    }
    SDL_RenderGeometry(renderer, sdl, converted.data(), static_cast<int>(converted.size()), indices.data(),
                       static_cast<int>(indices.size()));
    if (!sdl) SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
}

} // namespace updraft
