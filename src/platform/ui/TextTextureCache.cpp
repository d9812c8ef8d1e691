/*
 * Keeps rendered lines of text as SDL textures, keyed by face, pixel size, outline and text. get()
 * returns a stored entry or renders one, and stamps it with the current frame; endFrame() uses
 * those stamps to free what has gone unused. The cache owns the textures, so callers use the
 * returned pointers within the frame and ask again in the next.
 */
#include "TextTextureCache.h"

#include "platform/core/Time.h"

#include <SDL.h>

#include <filesystem>
#include <map>
#include <stdexcept>
#include <tuple>
#include <unordered_map>

namespace updraft {
namespace {

constexpr uint64_t unusedFramesBeforeEviction = 300;

} // namespace

size_t TextTextureCache::KeyHash::operator()(const KeyView& k) const {
    // Stored keys are hashed through this same function, which lookup by view relies on: a key and
    // its view must hash alike.
    return std::hash<std::string_view>()(k.text) ^
           (static_cast<size_t>(k.size) * 31u + static_cast<size_t>(k.face) + static_cast<size_t>(k.outline) * 7919u);
}

namespace {

void release(const TextTextureCache::Entry& entry) {
    SDL_DestroyTexture(entry.texture);
    if (entry.colour) SDL_DestroyTexture(entry.colour);
}

// Takes over the surface and frees it even when the texture cannot be made.
SDL_Texture* textureOf(SDL_Renderer* renderer, SDL_Surface* surface) {
    if (!surface) return nullptr;
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
    SDL_FreeSurface(surface);
    if (texture) SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    return texture;
}

} // namespace

TextTextureCache::~TextTextureCache() {
    for (auto& [key, cached] : entries) release(cached.entry);
}

TextTextureCache::Entry TextTextureCache::get(FontFace face, int pixelSize, const std::string& text,
                                              int outlinePixels) {
    if (!renderer || text.empty()) return {};
    if (auto it = entries.find(KeyView{face, pixelSize, outlinePixels, text}); it != entries.end()) {
        it->second.lastUsed = Time::frameCount();
        return it->second.entry;
    }
    // Failed renders are not stored, so they count again on each request.
    ++missCount;
    Font::Line line = Font::get(face, pixelSize).renderLine(text, outlinePixels);
    if (!line.glyphs) {
        SDL_FreeSurface(line.colour);
        return {};
    }
    // The size must be read here, because textureOf frees the surface.
    Entry made{nullptr, nullptr, line.glyphs->w, line.glyphs->h};
    made.texture = textureOf(renderer, line.glyphs);
    made.colour = textureOf(renderer, line.colour);
    if (!made.texture) {
        if (made.colour) SDL_DestroyTexture(made.colour);
        return {};
    }
    entries.emplace(Key{face, pixelSize, outlinePixels, text}, Cached{made, Time::frameCount()});
    return made;
}

void TextTextureCache::endFrame() {
    uint64_t now = Time::frameCount();
    if (now < lastSweep + 60) return; // once a second is enough
    lastSweep = now;
    for (auto it = entries.begin(); it != entries.end();) {
        // Adding to lastUsed avoids the unsigned wrap that now - 300 would give in the first
        // frames. With the sweep's interval, an entry goes roughly 300 to 360 frames after its
        // last use.
        if (it->second.lastUsed + unusedFramesBeforeEviction < now) {
            release(it->second.entry);
            it = entries.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace updraft
