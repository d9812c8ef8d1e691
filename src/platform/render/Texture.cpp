/*
 * Keeps one RGBA surface per picture in memory and makes GPU copies from it on demand. Each
 * factory ends in a surface the texture owns, and sdlTexture() turns it into up to four uploads,
 * one for each mirroring. Every upload remembers the generation of the display it was made for, so
 * a copy from an earlier display is neither drawn nor destroyed. The cache shares textures by
 * asset name and loads a file only on a miss.
 */
#include "Texture.h"

#include "platform/render/Assets.h"
#include "platform/render/Display.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <cstring>
#include <map>
#include <stdexcept>
#include <vector>

namespace updraft {
namespace {

void ensureImageLoader() {
    static bool started = false;
    if (!started) {
        IMG_Init(IMG_INIT_PNG);
        started = true;
    }
}

// Consumes the surface: it comes back unchanged if already RGBA32, otherwise it is freed and a
// converted one is returned, so callers must go on with the result only. Null is accepted and
// becomes the decoding error, which lets a loader's result be passed straight in.
SDL_Surface* toRgba(SDL_Surface* surface, const std::string& name) {
    if (!surface) throw std::runtime_error("cannot decode image \"" + name + "\": " + SDL_GetError());
    if (surface->format->format == SDL_PIXELFORMAT_RGBA32) return surface;
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(surface);
    if (!converted) throw std::runtime_error("cannot convert image \"" + name + "\": " + SDL_GetError());
    return converted;
}

// The caller owns the returned surface, or gets null if it could not be made. Pitch is in bytes,
// hence the division by 4 to step in whole pixels; with flipX and a width of 3, columns 0, 1, 2
// read from 2, 1, 0.
SDL_Surface* mirrored(SDL_Surface* source, bool flipX, bool flipY) {
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, source->w, source->h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!out) return nullptr;
    for (int y = 0; y < source->h; ++y) {
        auto* from = static_cast<const uint32_t*>(source->pixels) + (flipY ? source->h - 1 - y : y) * source->pitch / 4;
        auto* to = static_cast<uint32_t*>(out->pixels) + y * out->pitch / 4;
        for (int x = 0; x < source->w; ++x) to[x] = from[flipX ? source->w - 1 - x : x];
    }
    return out;
}

std::map<std::string, std::shared_ptr<Texture>, std::less<>>& cache() {
    static std::map<std::string, std::shared_ptr<Texture>, std::less<>> textures;
    return textures;
}

} // namespace

Texture::Texture(SDL_Surface* rgba, std::string name)
    : pixels(rgba), w(rgba->w), h(rgba->h), textureName(std::move(name)) {}

Texture::~Texture() {
    // Textures of a display that has closed went with its renderer.
    Display* display = Display::current();
    // Only uploads of the display now open still have a living renderer; destroying an older
    // handle would touch freed memory.
    for (auto& upload : uploads)
        if (upload.texture && display && upload.displayGeneration == display->generation())
            SDL_DestroyTexture(upload.texture);
    SDL_FreeSurface(pixels);
}

std::shared_ptr<Texture> Texture::fromFile(const std::filesystem::path& file) {
    ensureImageLoader();
    SDL_Surface* loaded = IMG_Load(file.string().c_str());
    return std::shared_ptr<Texture>(new Texture(toRgba(loaded, file.string()), file.filename().string()));
}

std::shared_ptr<Texture> Texture::fromPixels(int width, int height, const uint8_t* rgba, std::string name) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) throw std::runtime_error(std::string("cannot make a texture: ") + SDL_GetError());
    // Copied row by row because the surface's pitch may be larger than width * 4. The caller's
    // buffer is not kept.
    for (int y = 0; y < height; ++y)
        std::memcpy(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch,
                    rgba + static_cast<size_t>(y) * width * 4, static_cast<size_t>(width) * 4);
    return std::shared_ptr<Texture>(new Texture(surface, std::move(name)));
}

std::shared_ptr<Texture> Texture::fromSurface(SDL_Surface* surface, std::string name) {
    // Converted first: the name is moved into the texture only after the conversion has read it.
    SDL_Surface* rgba = toRgba(surface, name);
    return std::shared_ptr<Texture>(new Texture(rgba, std::move(name)));
}

std::shared_ptr<Texture> Texture::white() {
    static std::shared_ptr<Texture> texture = [] {
        std::vector<uint8_t> rgba(4 * 4 * 4, 255);
        return fromPixels(4, 4, rgba.data(), "white");
    }();
    return texture;
}

std::shared_ptr<Texture> Texture::softCircle() {
    static std::shared_ptr<Texture> texture = [] {
        constexpr int size = 64;
        std::vector<uint8_t> rgba(size * size * 4, 255);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                float dx = (static_cast<float>(x) + 0.5f) / size * 2 - 1,
                      dy = (static_cast<float>(y) + 0.5f) / size * 2 - 1;
                float r = std::sqrt(dx * dx + dy * dy);
                float a = std::clamp(1.0f - r, 0.0f, 1.0f);
                // Smoothstep of the distance from the rim, rounded to a byte: halfway out a is
                // 0.5, giving 0.25 * 2 * 255 + 0.5 = 128. The corners lie beyond the rim, where a
                // is clamped to 0. Colour stays white throughout, so only alpha fades.
                rgba[(y * size + x) * 4 + 3] = static_cast<uint8_t>(a * a * (3 - 2 * a) * 255.0f + 0.5f);
            }
        return fromPixels(size, size, rgba.data(), "soft circle");
    }();
    return texture;
}

Color Texture::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= w || y >= h) return Color::clear();
    const uint8_t* p = static_cast<const uint8_t*>(pixels->pixels) + y * pixels->pitch + x * 4;
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

// The buffer must hold width * height * 4 bytes. The memory copy is changed first, since later
// uploads are made from it.
void Texture::replacePixels(const uint8_t* rgba) {
    for (int y = 0; y < h; ++y)
        std::memcpy(static_cast<uint8_t*>(pixels->pixels) + y * pixels->pitch, rgba + static_cast<size_t>(y) * w * 4,
                    static_cast<size_t>(w) * 4);
    Display* display = Display::current();
    for (size_t i = 0; i < uploads.size(); ++i) {
        Upload& upload = uploads[i];
        if (!upload.texture) continue;
        bool live = display && upload.displayGeneration == display->generation();
        // Only slot 0 has the same pixel order as the memory copy. If the update fails, the slot
        // is dropped like the mirrored ones and sdlTexture() fills it again.
        if (live && i == 0 && SDL_UpdateTexture(upload.texture, nullptr, pixels->pixels, pixels->pitch) == 0) continue;
        if (live) SDL_DestroyTexture(upload.texture);
        upload = {};
    }
}

SDL_Texture* Texture::sdlTexture(bool flipX, bool flipY) {
    Display* display = Display::current();
    if (!display) return nullptr;
    // Bit 0 is the x flip and bit 1 the y flip, so both together give slot 3.
    Upload& upload = uploads[(flipX ? 1 : 0) | (flipY ? 2 : 0)];
    if (upload.texture && upload.displayGeneration == display->generation()) return upload.texture;
    SDL_Surface* source = flipX || flipY ? mirrored(pixels, flipX, flipY) : pixels;
    if (!source) return nullptr;
    // Overwrites a handle left from an earlier display without destroying it. A failed creation
    // leaves null in the slot, so the next call tries again.
    upload.texture = SDL_CreateTextureFromSurface(display->renderer(), source);
    upload.displayGeneration = display->generation();
    if (source != pixels) SDL_FreeSurface(source);
    if (upload.texture) {
        SDL_SetTextureBlendMode(upload.texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(upload.texture, SDL_ScaleModeLinear);
    }
    return upload.texture;
}

std::shared_ptr<Texture> TextureCache::get(std::string_view assetName) {
    auto& textures = cache();
    if (auto it = textures.find(assetName); it != textures.end()) return it->second;
    // A load that throws leaves no entry behind, so a later call tries the file again.
    auto texture = Texture::fromFile(Assets::path(assetName));
    textures.emplace(std::string(assetName), texture);
    return texture;
}

bool TextureCache::contains(std::string_view assetName) { return cache().find(assetName) != cache().end(); }

size_t TextureCache::size() { return cache().size(); }

// Textures still held elsewhere live on, but the next get() of their name loads a separate copy.
void TextureCache::clear() { cache().clear(); }

} // namespace updraft
