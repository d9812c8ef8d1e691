/*
 * Turns strings into white SDL textures and keeps them in a map keyed by face, size, outline width
 * and text. A lookup that hits stamps the entry with the current frame number; a miss renders
 * through the font, uploads the surface and stores the result. The end-of-frame sweep compares
 * those stamps with the current frame and destroys what has gone unused, so it has to run
 * regularly for memory to be given back.
 */
#include "TextTextureCache.h"

#include "platform/core/Time.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <filesystem>
#include <map>
#include <stdexcept>
#include <tuple>
#include <unordered_map>

namespace updraft {
namespace {

constexpr uint64_t unusedFramesBeforeEviction = 300;

} // namespace

size_t TextTextureCache::KeyHash::operator()(const Key& k) const {
    // Colliding hashes cost only time, since the map still compares whole keys.
    return std::hash<std::string>()(k.text) ^
           (static_cast<size_t>(k.size) * 31u + static_cast<size_t>(k.face) + static_cast<size_t>(k.outline) * 7919u);
}

TextTextureCache::~TextTextureCache() {
    for (auto& [key, cached] : entries) SDL_DestroyTexture(cached.entry.texture);
}

TextTextureCache::Entry TextTextureCache::get(FontFace face, int pixelSize, const std::string& text,
                                              int outlinePixels) {
    if (!renderer || text.empty()) return {};
    Key key{face, pixelSize, outlinePixels, text};
    if (auto it = entries.find(key); it != entries.end()) {
        it->second.lastUsed = Time::frameCount();
        return it->second.entry;
    }
    Font& font = Font::get(face, pixelSize);
    SDL_Surface* surface = outlinePixels > 0
                               ? font.renderOutlineSurface(text, outlinePixels)
                               : TTF_RenderUTF8_Blended(font.ttf(), text.c_str(), SDL_Color{255, 255, 255, 255});
    // Failures are not stored, so the next request tries again.
    if (!surface) return {};
    Entry made{SDL_CreateTextureFromSurface(renderer, surface), surface->w, surface->h};
    SDL_FreeSurface(surface);
    if (!made.texture) return {};
    SDL_SetTextureBlendMode(made.texture, SDL_BLENDMODE_BLEND);
    entries.emplace(std::move(key), Cached{made, Time::frameCount()});
    return made;
}

void TextTextureCache::endFrame() {
    uint64_t now = Time::frameCount();
    if (now < lastSweep + 60) return; // once a second is enough
    lastSweep = now;
    for (auto it = entries.begin(); it != entries.end();) {
        // With a sweep every 60 frames, a texture goes 301 to 360 frames after its last use.
        if (it->second.lastUsed + unusedFramesBeforeEviction < now) {
            SDL_DestroyTexture(it->second.entry.texture);
            it = entries.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace updraft
