#pragma once

#include "platform/core/Math.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

typedef struct _TTF_Font TTF_Font;
struct SDL_Surface;

namespace updraft {

class Texture;

// The game's typefaces, each from a Debian font package found at run time.
enum class FontFace {
    Title,      // League Spartan Bold (fonts-league-spartan): titles, numbers
    TitleHeavy, // League Spartan Black: the score, big buttons, world messages
    Text,       // Comfortaa Bold (fonts-comfortaa): labels, messages, buttons
    TextBold,   // League Spartan SemiBold: bold runs inside text
    Plain,      // DejaVu Sans (fonts-dejavu-core): long texts and any script the others lack
};

// Every face above, for checks that run over all of them.
inline constexpr FontFace allFontFaces[] = {FontFace::Title, FontFace::TitleHeavy, FontFace::Text, FontFace::TextBold,
                                            FontFace::Plain};

// One typeface at one pixel size, opened once and shared (Font::get). Text is rendered
// white on transparent, to be tinted when drawn.
class Font {
public:
    // The shared font; throws std::runtime_error naming the package to install when the
    // face's file is missing.
    static Font& get(FontFace face, int sizePixels);
    // Where the face's file is (throws like get()).
    static std::filesystem::path fileOf(FontFace face);

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    FontFace face() const { return fontFace; }
    int sizePixels() const { return size; }
    int lineHeight() const;
    int ascent() const;
    // Size in pixels of one line of UTF-8 text.
    Vec2 measure(std::string_view utf8) const;
    // One line of UTF-8 text, white, antialiased; an empty text gives a 1 x lineHeight texture.
    std::shared_ptr<Texture> render(std::string_view utf8) const;
    // True when the face itself draws the character (no fallback glyph box).
    bool providesGlyph(char32_t codePoint) const;
    // The line's outline `outlinePixels` wide, white: `outlinePixels` larger than render()'s
    // picture on every side, so drawn that much up and left of it, it rings the glyphs.
    std::shared_ptr<Texture> renderOutline(std::string_view utf8, int outlinePixels) const;
    // The same as an SDL surface, which the caller frees; null for empty text or a failure.
    SDL_Surface* renderOutlineSurface(std::string_view utf8, int outlinePixels) const;
    TTF_Font* ttf() const { return font; }

private:
    Font(FontFace face, int sizePixels, TTF_Font* font);
    FontFace fontFace;
    int size;
    TTF_Font* font;
    // A second copy of the face for outlines: an outline width set on the shared copy would
    // flush its glyph cache at every change.
    mutable TTF_Font* outlineFont = nullptr;
    mutable int outlineFontWidth = 0;
};

} // namespace updraft
