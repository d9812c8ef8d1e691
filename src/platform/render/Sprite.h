#pragma once

#include "platform/core/Math.h"
#include "platform/render/Texture.h"

#include <memory>
#include <string_view>

namespace updraft {

// Borders of a nine-sliced picture in pixels: these strips keep their size when it stretches.
struct SliceBorder {
    int left = 0, bottom = 0, right = 0, top = 0;
    constexpr bool isEmpty() const { return left == 0 && bottom == 0 && right == 0 && top == 0; }
    constexpr bool operator==(const SliceBorder&) const = default;
};

// Art is drawn in its SVG source at 100 px per world unit and rasterised at twice that, so a
// sprite made from it covers one world unit for every 200 of its pixels.
constexpr float artPixelsPerUnit = 200.0f;
// The section skies are rasterised at a quarter of that (assets/CMakeLists.txt says which).
constexpr float softArtPixelsPerUnit = 50.0f;
inline float pixelsPerUnitOfArt(std::string_view assetName) {
    return assetName.starts_with("art/sections/section_") ? softArtPixelsPerUnit : artPixelsPerUnit;
}

// A picture to draw: a texture, the part of it to show, the pivot the picture turns and
// scales about, and how many of its pixels make one world unit.
struct Sprite {
    std::shared_ptr<Texture> texture;
    PixelRect rect;
    Vec2 pivot{0.5f, 0.5f}; // 0..1 across the rectangle, from its lower-left corner
    float pixelsPerUnit = artPixelsPerUnit;
    SliceBorder border; // for nine-sliced drawing (UI panels and buttons)

    // The whole texture, pivot at its centre.
    static Sprite of(std::shared_ptr<Texture> texture, float pixelsPerUnit = artPixelsPerUnit) {
        Sprite s;
        s.rect = {0, 0, texture ? texture->width() : 0, texture ? texture->height() : 0};
        s.texture = std::move(texture);
        s.pixelsPerUnit = pixelsPerUnit;
        return s;
    }
    // A whole texture from the shared cache ("art/balloon.png") at the art's own resolution;
    // throws if the asset is missing.
    static Sprite load(std::string_view assetName) {
        return of(TextureCache::get(assetName), pixelsPerUnitOfArt(assetName));
    }
    static Sprite load(std::string_view assetName, float pixelsPerUnit) {
        return of(TextureCache::get(assetName), pixelsPerUnit);
    }

    explicit operator bool() const { return texture != nullptr; }
    // Size in world units at scale 1.
    Vec2 worldSize() const {
        return {static_cast<float>(rect.width) / pixelsPerUnit, static_cast<float>(rect.height) / pixelsPerUnit};
    }
};

} // namespace updraft
