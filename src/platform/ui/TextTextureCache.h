#pragma once

#include "platform/render/Font.h"

#include <cstdint>
#include <string>
#include <unordered_map>

struct _TTF_Font;
typedef struct _TTF_Font TTF_Font;
struct SDL_Renderer;
struct SDL_Texture;

namespace updraft {

// Textures of rendered text, white so that any colour can tint them, drawn once and reused
// while they are asked for; dropped after a few seconds unused. Owned by the interface system,
// so they go before the renderer that made them.
class TextTextureCache {
public:
    struct Entry {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
    };
    explicit TextTextureCache(SDL_Renderer* renderer) : renderer(renderer) {}
    ~TextTextureCache();
    TextTextureCache(const TextTextureCache&) = delete;
    TextTextureCache& operator=(const TextTextureCache&) = delete;

    // Empty entry for empty text. With `outlinePixels`, the glyphs' outline instead: that many
    // pixels larger on every side than the plain entry.
    Entry get(FontFace face, int pixelSize, const std::string& text, int outlinePixels = 0);
    // Frees what has not been used for a while. Called once per frame.
    void endFrame();
    size_t size() const { return entries.size(); }
    SDL_Renderer* target() const { return renderer; }

private:
    struct Key {
        FontFace face;
        int size;
        int outline;
        std::string text;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const;
    };
    struct Cached {
        Entry entry;
        uint64_t lastUsed;
    };
    SDL_Renderer* renderer;
    std::unordered_map<Key, Cached, KeyHash> entries;
    uint64_t lastSweep = 0;
};

} // namespace updraft
