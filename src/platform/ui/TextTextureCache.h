#pragma once

#include "platform/render/Font.h"

#include <cstdint>
#include <string>
#include <string_view>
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
        // The line's colour emoji, the texture's size, drawn untinted over it; null without emoji.
        SDL_Texture* colour = nullptr;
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
    // Texts rendered because no texture was cached for them, by every cache of the process.
    static uint64_t misses() { return missCount; }
    SDL_Renderer* target() const { return renderer; }

private:
    struct Key {
        FontFace face;
        int size;
        int outline;
        std::string text;
    };
    // Looked up by a view of the text, so that a hit copies no string.
    struct KeyView {
        FontFace face;
        int size;
        int outline;
        std::string_view text;
    };
    struct KeyHash {
        using is_transparent = void;
        size_t operator()(const KeyView& k) const;
        size_t operator()(const Key& k) const { return (*this)(KeyView{k.face, k.size, k.outline, k.text}); }
    };
    struct KeyEqual {
        using is_transparent = void;
        static KeyView view(const Key& k) { return {k.face, k.size, k.outline, k.text}; }
        static KeyView view(const KeyView& k) { return k; }
        template <class A, class B>
        bool operator()(const A& a, const B& b) const {
            KeyView x = view(a), y = view(b);
            return x.face == y.face && x.size == y.size && x.outline == y.outline && x.text == y.text;
        }
    };
    struct Cached {
        Entry entry;
        uint64_t lastUsed;
    };
    SDL_Renderer* renderer;
    std::unordered_map<Key, Cached, KeyHash, KeyEqual> entries;
    static inline uint64_t missCount = 0;
    uint64_t lastSweep = 0;
};

} // namespace updraft
