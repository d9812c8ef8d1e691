/*
 * Opens interface fonts on demand and turns strings into cached textures. A text request looks in
 * the texture cache first; on a miss it gets the font from the shared library, renders the string
 * and stores the result with the current frame number. Fonts stay open until the library is
 * destroyed, while textures are dropped by endFrame() after a spell without use.
 */
#include "FontLibrary.h"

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

// Each list is in order of preference and ends in a null pointer, which is where fileFor() stops.
const char* const* candidates(FontFace face) {
    static const char* const title[] = {"/usr/share/fonts/opentype/league-spartan/LeagueSpartan-Bold.otf",
                                        "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", nullptr};
    static const char* const heavy[] = {"/usr/share/fonts/opentype/league-spartan/LeagueSpartan-Black.otf",
                                        "/usr/share/fonts/opentype/league-spartan/LeagueSpartan-ExtraBold.otf",
                                        "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", nullptr};
    static const char* const text[] = {"/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf",
                                       "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", nullptr};
    static const char* const bold[] = {"/usr/share/fonts/opentype/league-spartan/LeagueSpartan-SemiBold.otf",
                                       "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", nullptr};
    switch (face) {
    case FontFace::Title: return title;
    case FontFace::TitleHeavy: return heavy;
    case FontFace::Text: return text;
    case FontFace::TextBold: return bold;
    }
    return text;
}

} // namespace

struct FontLibrary::Impl {
    // The size is part of the key because a font is opened at one pixel size.
    std::map<std::pair<FontFace, int>, TTF_Font*> fonts;
};

FontLibrary::FontLibrary() : impl(new Impl) {
    if (!TTF_WasInit() && TTF_Init() != 0) throw std::runtime_error(std::string("cannot start SDL_ttf: ") + TTF_GetError());
}

FontLibrary::~FontLibrary() {
    for (auto& [key, font] : impl->fonts) TTF_CloseFont(font);
    delete impl;
}

FontLibrary& FontLibrary::instance() {
    static FontLibrary library;
    return library;
}

std::string FontLibrary::fileFor(FontFace face) {
    for (const char* const* c = candidates(face); *c; ++c)
        if (std::filesystem::exists(*c)) return *c;
    return {};
}

// Sizes below 1 share the entry for 1. The library keeps ownership, so callers must not close the
// font. A failure throws and stores nothing, so the next call tries again.
TTF_Font* FontLibrary::font(FontFace face, int pixelSize) {
    pixelSize = std::max(pixelSize, 1);
    auto key = std::make_pair(face, pixelSize);
    if (auto it = impl->fonts.find(key); it != impl->fonts.end()) return it->second;
    std::string file = fileFor(face);
    if (file.empty())
        throw std::runtime_error("no font found for the interface; install fonts-league-spartan, fonts-comfortaa "
                                 "and fonts-dejavu-core (scripts/setup does)");
    TTF_Font* opened = TTF_OpenFont(file.c_str(), pixelSize);
    if (!opened) throw std::runtime_error("cannot open font " + file + ": " + TTF_GetError());
    impl->fonts[key] = opened;
    return opened;
}

size_t TextTextureCache::KeyHash::operator()(const Key& k) const {
    // Size 24 contributes 744 and size 25 contributes 775, leaving room for the face between them.
    // Collisions are harmless, as the map still compares whole keys.
    return std::hash<std::string>()(k.text) ^ (static_cast<size_t>(k.size) * 31u + static_cast<size_t>(k.face));
}

// SDL frees a renderer's textures along with it, so the cache has to be destroyed before its
// renderer.
TextTextureCache::~TextTextureCache() {
    for (auto& [key, cached] : entries) SDL_DestroyTexture(cached.entry.texture);
}

// The texture belongs to the cache and can be destroyed by a later endFrame(), so ask again each
// frame instead of keeping it. An empty entry means no renderer, no text or a failed render;
// failures are not cached. A missing font throws.
TextTextureCache::Entry TextTextureCache::get(FontFace face, int pixelSize, const std::string& text) {
    if (!renderer || text.empty()) return {};
    Key key{face, pixelSize, text};
    if (auto it = entries.find(key); it != entries.end()) {
        it->second.lastUsed = Time::frameCount();
        return it->second.entry;
    }
    TTF_Font* font = FontLibrary::instance().font(face, pixelSize);
    // Rendered in white so that a colour modulation can tint the one texture to any colour.
    SDL_Surface* surface = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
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
        // A texture last used at frame 100 survives a sweep at frame 360 but goes at 420, since
        // 400 is then past.
        if (it->second.lastUsed + unusedFramesBeforeEviction < now) {
            SDL_DestroyTexture(it->second.entry.texture);
            // erase() returns the next entry; the erased iterator can no longer be advanced.
            it = entries.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace updraft
