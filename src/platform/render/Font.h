#pragma once

#include "platform/core/Math.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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
// white on transparent, to be tinted when drawn. A character the face lacks is drawn from a
// fallback face (DejaVu Sans, then Debian's Noto faces: fonts-noto-core, fonts-noto-cjk and the
// colour emoji of fonts-noto-color-emoji), each opened only when a character first needs it.
class Font {
public:
    // A rendered line: the glyphs, white, and the colour emoji apart (null when there are none),
    // both of the same size, so that tinting the glyphs leaves the emoji's own colours alone.
    // The caller frees both.
    struct Line {
        SDL_Surface* glyphs = nullptr;
        SDL_Surface* colour = nullptr;
    };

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
    // True when this face or a fallback face draws the character.
    static bool canDraw(char32_t codePoint);
    // The line as render() draws it, with colour emoji apart; `outlinePixels` > 0 gives the
    // outline of the glyphs instead (colour emoji have no outline: their place stays clear).
    Line renderLine(std::string_view utf8, int outlinePixels = 0) const;
    // Fallback faces opened so far in this process (they open when a character needs them).
    static size_t openedFallbacks();
    // The line's outline `outlinePixels` wide, white: `outlinePixels` larger than render()'s
    // picture on every side, so drawn that much up and left of it, it rings the glyphs.
    std::shared_ptr<Texture> renderOutline(std::string_view utf8, int outlinePixels) const;
    // The same as an SDL surface, which the caller frees; null for empty text or a failure.
    SDL_Surface* renderOutlineSurface(std::string_view utf8, int outlinePixels) const;
    TTF_Font* ttf() const { return font; }

private:
    struct Run;
    Font(FontFace face, std::filesystem::path file, int sizePixels, TTF_Font* font, bool colour);
    static Font& fallback(size_t index, int sizePixels, bool bold);
    // True when this face draws the whole line itself (the common case, measured and drawn as one).
    bool drawsAll(std::string_view utf8) const;
    // The line cut where the face that draws it changes.
    std::vector<Run> runsOf(std::string_view utf8) const;
    // A run's size in this font's pixels (colour emoji scaled to the line).
    Vec2 measureRun(const Run& run) const;
    SDL_Surface* renderOwn(const std::string& text, int outlinePixels, const std::string& script) const;

    FontFace fontFace;
    std::filesystem::path file;
    int size;
    TTF_Font* font;
    bool colour; // a colour bitmap face: drawn at its own size and scaled
    // A second copy of the face for outlines: an outline width set on the shared copy would
    // flush its glyph cache at every change.
    mutable TTF_Font* outlineFont = nullptr;
    mutable int outlineFontWidth = 0;
};

} // namespace updraft
