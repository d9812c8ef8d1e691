#pragma once

#include "platform/core/Math.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

struct SDL_Surface;
struct SDL_Texture;

namespace updraft {

// A picture kept in memory (RGBA, 8 bits a channel, straight alpha) and uploaded to the open
// display the first time it is drawn. Textures are shared (std::shared_ptr): sprites,
// materials and UI images that show the same art hold the same texture.
class Texture {
public:
    // Decodes an image file (PNG); throws std::runtime_error naming the file.
    static std::shared_ptr<Texture> fromFile(const std::filesystem::path& file);
    // RGBA bytes in memory order, rows from the top, 4 bytes a pixel.
    static std::shared_ptr<Texture> fromPixels(int width, int height, const uint8_t* rgba, std::string name = {});
    // Takes ownership of a surface in any pixel format (converted to RGBA); throws on failure.
    static std::shared_ptr<Texture> fromSurface(SDL_Surface* surface, std::string name = {});

    // Built-in art: a plain white square (fills, lines, trails) and a white disc that fades
    // out towards its rim (particles, glows). Both are tinted when drawn.
    static std::shared_ptr<Texture> white();
    static std::shared_ptr<Texture> softCircle();

    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    int width() const { return w; }
    int height() const { return h; }
    const std::string& name() const { return textureName; }
    // The pixel at (x, y), counted from the top-left corner; transparent outside.
    Color pixel(int x, int y) const;
    SDL_Surface* surface() const { return pixels; }
    // Replaces every pixel (RGBA rows from the top, the texture's own size) for pictures that
    // change, such as a video's. The display's plain copy is updated in place; mirrored copies
    // are made again when next asked for.
    void replacePixels(const uint8_t* rgba);

    // The display's texture, mirrored as asked, made on first use and again after a new
    // display opened. Null when no display is open. Mirrored copies are kept because the
    // software renderer draws them much faster than it flips on the fly.
    SDL_Texture* sdlTexture(bool flipX = false, bool flipY = false);

private:
    Texture(SDL_Surface* rgba, std::string name);

    struct Upload {
        SDL_Texture* texture = nullptr;
        uint64_t displayGeneration = 0;
    };
    SDL_Surface* pixels;
    int w = 0, h = 0;
    std::string textureName;
    std::array<Upload, 4> uploads; // plain, flipped in x, in y, in both
};

// Textures by asset name ("art/balloon.png"), loaded on first use and kept for the whole
// run, so that every later scene load shares them.
class TextureCache {
public:
    // Throws std::runtime_error when the asset is missing or cannot be decoded.
    static std::shared_ptr<Texture> get(std::string_view assetName);
    static bool contains(std::string_view assetName);
    static size_t size();
    static void clear();
};

} // namespace updraft
