/*
 * Finds font files on disk, opens them with SDL_ttf and turns UTF-8 text into white textures. A
 * request for a face and size goes through a cache of fonts; on a miss the face is mapped to a
 * file name, the font folders are searched, and the path found is cached too. Outlines are drawn
 * through a second handle on the same file, opened on first use. A missing font file, or one that
 * does not open, throws from the lookup.
 */
#include "Font.h"

#include "platform/render/Texture.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdlib>
#include <map>
#include <stdexcept>
#include <vector>

namespace updraft {
namespace {

struct FaceFile {
    const char* file;
    const char* package;
};

// Plain leaves the switch for the final return, which also serves a value outside the enum.
FaceFile faceFile(FontFace face) {
    switch (face) {
    case FontFace::Title: return {"LeagueSpartan-Bold.otf", "fonts-league-spartan"};
    case FontFace::TitleHeavy: return {"LeagueSpartan-Black.otf", "fonts-league-spartan"};
    case FontFace::Text: return {"Comfortaa-Bold.ttf", "fonts-comfortaa"};
    case FontFace::TextBold: return {"LeagueSpartan-SemiBold.otf", "fonts-league-spartan"};
    case FontFace::Plain: break;
    }
    return {"DejaVuSans.ttf", "fonts-dejavu-core"};
}

// The order is the priority: findFile() stops at the first match, so UPDRAFT_FONT_DIR overrides
// the user's folders, and those override the system's. A variable set to an empty string counts as
// unset.
std::vector<std::filesystem::path> fontFolders() {
    std::vector<std::filesystem::path> folders;
    if (const char* dir = std::getenv("UPDRAFT_FONT_DIR"); dir && *dir) folders.emplace_back(dir);
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data)
        folders.emplace_back(std::filesystem::path(data) / "fonts");
    if (const char* home = std::getenv("HOME"); home && *home)
        folders.emplace_back(std::filesystem::path(home) / ".local/share/fonts");
    folders.emplace_back("/usr/local/share/fonts");
    folders.emplace_back("/usr/share/fonts");
    return folders;
}

// Tries the file directly in each folder before walking its subfolders. The error_code overloads
// turn a missing or unreadable folder into a move to the next one instead of an exception; an
// empty path means no folder had the file.
std::filesystem::path findFile(const std::string& name) {
    for (const auto& folder : fontFolders()) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(folder / name, ec)) return folder / name;
        if (!std::filesystem::is_directory(folder, ec)) continue;
        for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            if (it->path().filename() == name) return it->path();
    }
    return {};
}

} // namespace

std::filesystem::path Font::fileOf(FontFace face) {
    static std::map<FontFace, std::filesystem::path> found;
    if (auto it = found.find(face); it != found.end()) return it->second;
    FaceFile f = faceFile(face);
    std::filesystem::path path = findFile(f.file);
    if (path.empty())
        throw std::runtime_error(std::string("font ") + f.file +
                                 " not found in the font folders; install the Debian package " + f.package +
                                 " (or set UPDRAFT_FONT_DIR)");
    // Only successes are remembered, so a failed search is run again on the next call.
    found[face] = path;
    return path;
}

Font& Font::get(FontFace face, int sizePixels) {
    static std::map<std::pair<FontFace, int>, std::unique_ptr<Font>> fonts;
    // Clamped before the key is built, so sizes 1024 and 5000 share one font, and 0 becomes 1.
    sizePixels = std::clamp(sizePixels, 1, 1024);
    auto key = std::make_pair(face, sizePixels);
    if (auto it = fonts.find(key); it != fonts.end()) return *it->second;
    if (!TTF_WasInit() && TTF_Init() != 0)
        throw std::runtime_error(std::string("cannot start the font renderer: ") + TTF_GetError());
    std::filesystem::path file = fileOf(face);
    TTF_Font* ttf = TTF_OpenFont(file.string().c_str(), sizePixels);
    if (!ttf) throw std::runtime_error("cannot open font " + file.string() + ": " + TTF_GetError());
    // The slot is made only after the file has opened; made earlier, a failed open would leave a
    // null entry for the next lookup to dereference.
    auto& slot = fonts[key];
    slot.reset(new Font(face, sizePixels, ttf));
    return *slot;
}

Font::Font(FontFace face, int sizePixels, TTF_Font* ttf) : fontFace(face), size(sizePixels), font(ttf) {}

Font::~Font() {
    // Fonts live until the process ends; the library may already be shut down by then.
    if (!TTF_WasInit()) return;
    TTF_CloseFont(font);
    if (outlineFont) TTF_CloseFont(outlineFont);
}

int Font::lineHeight() const { return TTF_FontHeight(font); }

int Font::ascent() const { return TTF_FontAscent(font); }

bool Font::providesGlyph(char32_t codePoint) const {
    return TTF_GlyphIsProvided32(font, static_cast<Uint32>(codePoint)) != 0;
}

// Empty text, or text SDL_ttf cannot measure, has no width but keeps the height of a line.
Vec2 Font::measure(std::string_view utf8) const {
    int w = 0, h = 0;
    std::string text(utf8);
    if (text.empty() || TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0) return {0, static_cast<float>(lineHeight())};
    return {static_cast<float>(w), static_cast<float>(h)};
}

std::shared_ptr<Texture> Font::render(std::string_view utf8) const {
    std::string text(utf8);
    if (text.empty()) {
        // A texture needs at least one pixel, so empty text becomes a transparent column one pixel
        // wide: a line height of 20 takes 20 * 4 = 80 zero bytes.
        std::vector<uint8_t> clear(static_cast<size_t>(std::max(1, lineHeight())) * 4, 0);
        return Texture::fromPixels(1, std::max(1, lineHeight()), clear.data(), "text");
    }
    // White, so that the tint a texture is drawn with becomes the text's colour.
    SDL_Surface* surface = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
    if (!surface) throw std::runtime_error(std::string("cannot render text: ") + TTF_GetError());
    return Texture::fromSurface(surface, "text");
}

SDL_Surface* Font::renderOutlineSurface(std::string_view utf8, int outlinePixels) const {
    std::string text(utf8);
    if (text.empty() || outlinePixels <= 0) return nullptr;
    // The outline width is a setting of the handle itself; on the main one it would also change
    // what measure() and render() give.
    if (!outlineFont) {
        outlineFont = TTF_OpenFont(fileOf(fontFace).string().c_str(), size);
        if (!outlineFont) return nullptr;
    }
    // Setting the outline makes SDL_ttf drop its cached glyphs, so it is done only when the width
    // changes.
    if (outlineFontWidth != outlinePixels) {
        TTF_SetFontOutline(outlineFont, outlinePixels);
        outlineFontWidth = outlinePixels;
    }
    return TTF_RenderUTF8_Blended(outlineFont, text.c_str(), SDL_Color{255, 255, 255, 255});
}

std::shared_ptr<Texture> Font::renderOutline(std::string_view utf8, int outlinePixels) const {
    SDL_Surface* surface = renderOutlineSurface(utf8, outlinePixels);
    if (!surface) return nullptr;
    return Texture::fromSurface(surface, "text outline");
}

} // namespace updraft
