/*
 * Turns one line of text into white pixels, with a face's own glyphs where it has them and
 * fallback faces for the rest. Text whose characters the face covers is measured and rendered in
 * one piece; other text is cut into runs by the face that draws them, each run is measured, and
 * the pieces are merged on a shared baseline into one surface. Font files are looked up by name in
 * the font folders, and opened faces are kept in process-wide static maps that hand out
 * references. Those maps, the fallback list and the table of known characters have no locking, so
 * calls from several threads need their own.
 */
#include "Font.h"

#include "unicode/DisplayName.h"
#include "unicode/Properties.h"
#include "unicode/Utf8.h"

#include "platform/render/Texture.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace updraft {
namespace {

// The package is carried along for the message fileOf() throws when the file is missing.
struct FaceFile {
    const char* file;
    const char* package;
};

FaceFile faceFile(FontFace face) {
    switch (face) {
    case FontFace::Title: return {"LeagueSpartan-Bold.otf", "fonts-league-spartan"};
    case FontFace::TitleHeavy: return {"LeagueSpartan-Black.otf", "fonts-league-spartan"};
    case FontFace::Text: return {"Comfortaa-Bold.ttf", "fonts-comfortaa"};
    case FontFace::TextBold: return {"LeagueSpartan-SemiBold.otf", "fonts-league-spartan"};
    // Plain leaves the switch and shares the return below, so a value outside the enum also gets a
    // usable face.
    case FontFace::Plain: break;
    }
    return {"DejaVuSans.ttf", "fonts-dejavu-core"};
}

// The order is the priority: the folder from the environment comes first, then the user's, then
// the system's. An unset or empty variable adds no folder.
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

// In each folder a direct child is tried before the slow recursive walk. The error_code overloads
// keep a missing or unreadable folder from throwing: an error ends the walk there and the search
// moves on to the next folder. The result is an empty path when no folder has the file.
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

// The faces tried, in order, for a character the game's own face lacks: DejaVu Sans, the Noto
// faces for Latin, symbols and every other script, the CJK face, then the colour emoji.
// Listed once, from the font folders, when the first such character appears; a face whose
// package is not installed is left out (its characters then draw as the face's blank box).
struct FallbackFile {
    std::filesystem::path path;
    bool colour;
    std::filesystem::path bold; // the face's bold weight, for the game's bold faces; empty when none
};
std::filesystem::path boldOf(const std::filesystem::path& regular) {
    std::string name = regular.filename().string();
    size_t at = name.find("-Regular");
    std::string boldName = at != std::string::npos ? name.substr(0, at) + "-Bold" + name.substr(at + 8)
                                                   : regular.stem().string() + "-Bold" + regular.extension().string();
    std::error_code ec;
    std::filesystem::path bold = regular.parent_path() / boldName;
    return std::filesystem::is_regular_file(bold, ec) ? bold : std::filesystem::path();
}
const std::vector<FallbackFile>& fallbackFiles() {
    // Built once and unchanged afterwards. Positions in this list serve as face numbers in
    // probes(), in the table of known characters and in Font::fallback(), so the order must stay
    // fixed while the process runs.
    static const std::vector<FallbackFile> files = [] {
        std::vector<FallbackFile> found;
        auto add = [&](const char* name, bool colour = false) {
            if (std::filesystem::path path = findFile(name); !path.empty())
                found.push_back({path, colour, colour ? std::filesystem::path() : boldOf(path)});
        };
        add("DejaVuSans.ttf");
        add("NotoSans-Regular.ttf");
        add("NotoSansSymbols-Regular.ttf");
        add("NotoSansSymbols2-Regular.ttf");
        // The script faces are taken from the folder where NotoSans-Regular.ttf was found, so
        // without that file none of them is listed. The name tests leave out the faces added above
        // and the monospaced ones.
        if (std::filesystem::path latin = findFile("NotoSans-Regular.ttf"); !latin.empty()) {
            std::vector<std::filesystem::path> scripts;
            std::error_code ec;
            for (const auto& entry : std::filesystem::directory_iterator(latin.parent_path(), ec)) {
                std::string name = entry.path().filename().string();
                if (name.starts_with("NotoSans") && name.ends_with("-Regular.ttf") && name != "NotoSans-Regular.ttf" &&
                    !name.starts_with("NotoSansSymbols") && !name.starts_with("NotoSansMono"))
                    scripts.push_back(entry.path());
            }
            // A directory is listed in no particular order; sorting makes the choice of face the
            // same on every run.
            std::sort(scripts.begin(), scripts.end());
            for (const auto& path : scripts) found.push_back({path, false, boldOf(path)});
        }
        add("NotoSansCJK-Regular.ttc");
        add("NotoColorEmoji.ttf", true);
        return found;
    }();
    return files;
}

// A character that belongs to the one before it and is drawn by the same face: combining
// marks, joiners, variation selectors, skin tones, the keycap.
bool joinsPrevious(char32_t c) {
    using unicode::CharClass;
    CharClass kind = unicode::classOf(c);
    // The numeric ranges are the variation selectors, the five skin tones and the tag characters
    // that spell out some flags.
    return kind == CharClass::Mark || kind == CharClass::Joiner || kind == CharClass::EmojiVariation ||
           (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0x1F3FB && c <= 0x1F3FF) || (c >= 0xE0020 && c <= 0xE007F);
}

// A character to draw as an emoji picture when a face has one: those that show as emoji by
// default, and any emoji asked for by a following U+FE0F.
bool wantsEmoji(char32_t c, char32_t next) {
    // A pictographic character below U+1F000 needs the following U+FE0F to become a picture; from
    // U+1F000 on it is one by itself. The last range holds the regional indicators, which pair up
    // into flags.
    return (next == 0xFE0F && unicode::isPictographic(c)) || (c >= 0x1F000 && unicode::isPictographic(c)) ||
           (c >= 0x1F1E6 && c <= 0x1F1FF);
}

// Fallback faces opened at one small size to ask which characters they hold.
std::vector<TTF_Font*>& probes() {
    // One slot for each fallback file, null until probe() opens it.
    static std::vector<TTF_Font*> opened(fallbackFiles().size(), nullptr);
    return opened;
}
size_t probesOpened = 0;
// The slot is a reference into the table, so the opened face is kept for later questions. A failed
// open leaves it null, is not counted, and is tried again at the next call.
TTF_Font* probe(size_t index) {
    TTF_Font*& slot = probes()[index];
    if (!slot) {
        slot = TTF_OpenFont(fallbackFiles()[index].path.string().c_str(), 16);
        if (slot) ++probesOpened;
    }
    return slot;
}

// The largest size_t, which no position in the list can reach.
constexpr size_t noFallback = static_cast<size_t>(-1);
// The first fallback face that holds `c` (the emoji face first when `c` wants a picture).
size_t fallbackIndexFor(char32_t c, bool emoji) {
    // Answers are remembered per character and per wish for a picture, since the two can lead to
    // different faces. The wish is the lowest bit of the key: U+0041 is stored under 0x82 without
    // it and 0x83 with it.
    static std::unordered_map<uint64_t, size_t> known;
    uint64_t key = (static_cast<uint64_t>(c) << 1) | (emoji ? 1 : 0);
    if (auto it = known.find(key); it != known.end()) return it->second;
    // This return comes before the table is written, so a library that fails to start now is asked
    // again next time.
    if (!TTF_WasInit() && TTF_Init() != 0) return noFallback;
    const auto& files = fallbackFiles();
    size_t found = noFallback;
    // Asking a face opens its file on first use, which is why the order of the loops below decides
    // how many files get opened.
    auto holds = [&](size_t i) {
        TTF_Font* font = probe(i);
        return font && TTF_GlyphIsProvided32(font, static_cast<Uint32>(c)) != 0;
    };
    // The face a character most likely needs is tried first: emoji, CJK, then every face in order.
    const bool cjk = (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
                     (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
    // This pass runs for emoji and CJK characters alone and looks just at the matching faces, with
    // the emoji test winning when both hold. If it finds nothing, the next loop goes through the
    // whole list, so an emoji can still come out as a plain glyph.
    for (size_t i = 0; i < files.size() && found == noFallback && (emoji || cjk); ++i)
        if ((emoji ? files[i].colour : files[i].path.filename().string().starts_with("NotoSansCJK")) && holds(i))
            found = i;
    for (size_t i = 0; i < files.size() && found == noFallback; ++i)
        if (holds(i)) found = i;
    // A miss is stored too, so a character no face holds costs one search.
    known[key] = found;
    return found;
}

// Each pixel of `piece` over `target` at (x, y) where it is more opaque than what is there:
// pieces are white glyphs side by side, so nothing is darkened at their edges.
void merge(SDL_Surface* target, SDL_Surface* piece, int x, int y) {
    // The target must already be ARGB8888, because its pixels are written as 32-bit words;
    // blankLine() makes such surfaces. The piece stays the caller's, and just a converted copy is
    // freed here. If the conversion fails the target is left as it was.
    SDL_Surface* argb = piece->format->format == SDL_PIXELFORMAT_ARGB8888
                            ? piece
                            : SDL_ConvertSurfaceFormat(piece, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!argb) return;
    for (int row = 0; row < argb->h; ++row) {
        int ty = y + row;
        // Rows and columns that fall outside the target are cut off, so a piece may start at a
        // negative position.
        if (ty < 0 || ty >= target->h) continue;
        const auto* from = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) + row * argb->pitch);
        auto* to = reinterpret_cast<Uint32*>(static_cast<Uint8*>(target->pixels) + ty * target->pitch);
        for (int col = 0; col < argb->w; ++col) {
            int tx = x + col;
            if (tx < 0 || tx >= target->w) continue;
            if ((from[col] >> 24) > (to[tx] >> 24)) to[tx] = from[col];
        }
    }
    if (argb != piece) SDL_FreeSurface(argb);
}

// `piece` shrunk to `width` x `height` by averaging (colour emoji come at one large size).
SDL_Surface* scaled(SDL_Surface* piece, int width, int height) {
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(piece, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_Surface* out =
        SDL_CreateRGBSurfaceWithFormat(0, std::max(1, width), std::max(1, height), 32, SDL_PIXELFORMAT_ARGB8888);
    // Either surface may be the one that failed; SDL_FreeSurface ignores null, so both are passed.
    // The input piece remains the caller's.
    if (!argb || !out) {
        SDL_FreeSurface(argb);
        SDL_FreeSurface(out);
        return nullptr;
    }
    for (int y = 0; y < out->h; ++y) {
        // Each output row averages a band of source rows. From 109 rows to 32, row 0 takes source
        // rows 0 to 2 and row 1 takes 3 to 5. The max keeps at least one row in the band when the
        // picture is enlarged, so the pixel count n below cannot be zero.
        int y0 = y * argb->h / out->h, y1 = std::max(y0 + 1, (y + 1) * argb->h / out->h);
        auto* to = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out->pixels) + y * out->pitch);
        for (int x = 0; x < out->w; ++x) {
            int x0 = x * argb->w / out->w, x1 = std::max(x0 + 1, (x + 1) * argb->w / out->w);
            uint64_t a = 0, r = 0, g = 0, b = 0, n = 0;
            for (int sy = y0; sy < y1; ++sy) {
                const auto* from =
                    reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) + sy * argb->pitch);
                for (int sx = x0; sx < x1; ++sx, ++n) {
                    // Colours are weighted by alpha so that clear pixels do not darken the edges.
                    // An opaque red pixel averaged with a clear black one gives alpha 255 / 2 =
                    // 127 and red 65025 / 255 = 255, still full red.
                    Uint32 p = from[sx], pa = p >> 24;
                    a += pa;
                    r += ((p >> 16) & 0xFF) * pa;
                    g += ((p >> 8) & 0xFF) * pa;
                    b += (p & 0xFF) * pa;
                }
            }
            Uint32 pa = static_cast<Uint32>(a / n);
            // With no alpha in the whole block there is no weight to divide by, so the pixel is
            // set clear.
            to[x] = a == 0 ? 0
                           : (pa << 24) | (static_cast<Uint32>(r / a) << 16) | (static_cast<Uint32>(g / a) << 8) |
                                 static_cast<Uint32>(b / a);
        }
    }
    SDL_FreeSurface(argb);
    return out;
}

// A fully transparent surface of at least 1 x 1, in the format merge() writes to. It is null when
// SDL cannot create it, and the caller frees it.
SDL_Surface* blankLine(int width, int height) {
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, std::max(1, width), std::max(1, height), 32, SDL_PIXELFORMAT_ARGB8888);
    if (surface) SDL_FillRect(surface, nullptr, 0);
    return surface;
}

} // namespace

std::filesystem::path Font::fileOf(FontFace face) {
    static std::map<FontFace, std::filesystem::path> found;
    // Just found paths are remembered. A missing face throws before the map is touched, so a font
    // installed later can still be picked up.
    if (auto it = found.find(face); it != found.end()) return it->second;
    FaceFile f = faceFile(face);
    std::filesystem::path path = findFile(f.file);
    if (path.empty())
        throw std::runtime_error(std::string("font ") + f.file +
                                 " not found in the font folders; install the Debian package " + f.package +
                                 " (or set UPDRAFT_FONT_DIR)");
    found[face] = path;
    return path;
}

struct Font::Run {
    // Not owned: it points to the font that cut the line or to one held by the static map in
    // Font::fallback().
    const Font* font;
    std::string text;
    std::string script; // of its first character that has one; empty when none has
};

namespace {

// A run is shaped as its script is written (Arabic joined and right to left, Indic reordered);
// the shared face is put back to the library's default afterwards.
class Shaping {
public:
    // An empty script stores a null font, and then neither the constructor nor the destructor
    // touches the face. The parameter hides the member of the same name, hence this->font in the
    // body.
    Shaping(TTF_Font* font, const std::string& script) : font(script.empty() ? nullptr : font) {
        if (!this->font) return;
        TTF_SetFontScriptName(this->font, script.c_str());
        TTF_SetFontDirection(this->font, unicode::isRightToLeft(script) ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR);
    }
    ~Shaping() {
        if (!font) return;
        TTF_SetFontScriptName(font, "Zzzz");
        TTF_SetFontDirection(font, TTF_DIRECTION_LTR);
    }
    Shaping(const Shaping&) = delete;
    Shaping& operator=(const Shaping&) = delete;

private:
    TTF_Font* font;
};

} // namespace

Font& Font::get(FontFace face, int sizePixels) {
    static std::map<std::pair<FontFace, int>, std::unique_ptr<Font>> fonts;
    // Clamping comes before the key is made, so sizes 0 and 1 share one font.
    sizePixels = std::clamp(sizePixels, 1, 1024);
    auto key = std::make_pair(face, sizePixels);
    if (auto it = fonts.find(key); it != fonts.end()) return *it->second;
    if (!TTF_WasInit() && TTF_Init() != 0)
        throw std::runtime_error(std::string("cannot start the font renderer: ") + TTF_GetError());
    std::filesystem::path file = fileOf(face);
    TTF_Font* ttf = TTF_OpenFont(file.string().c_str(), sizePixels);
    if (!ttf) throw std::runtime_error("cannot open font " + file.string() + ": " + TTF_GetError());
    // The map entry is made after the file has opened, so a failed open leaves no null font for
    // the next call to return. Fonts sit behind unique_ptr, and references handed out stay valid
    // as the map grows.
    auto& slot = fonts[key];
    slot.reset(new Font(face, file, sizePixels, ttf, false));
    return *slot;
}

// The index must be a position in fallbackFiles(), not noFallback. The size is not clamped here;
// runsOf() passes that of an existing font.
Font& Font::fallback(size_t index, int sizePixels, bool bold) {
    static std::map<std::tuple<size_t, int, bool>, std::unique_ptr<Font>> fonts;
    const FallbackFile& file = fallbackFiles()[index];
    // Settled before the key is made, so that a face without a bold file is not opened twice, once
    // under each flag.
    bold = bold && !file.bold.empty();
    auto key = std::make_tuple(index, sizePixels, bold);
    if (auto it = fonts.find(key); it != fonts.end()) return *it->second;
    const std::filesystem::path& path = bold ? file.bold : file.path;
    // A colour bitmap face has one size; the line scales its pictures.
    TTF_Font* ttf = TTF_OpenFont(path.string().c_str(), file.colour ? 109 : sizePixels);
    if (!ttf) throw std::runtime_error("cannot open font " + path.string() + ": " + TTF_GetError());
    auto& slot = fonts[key];
    slot.reset(new Font(FontFace::Plain, path, sizePixels, ttf, file.colour));
    return *slot;
}

// Counts faces opened by probe(), once each; the copies that fallback() opens at a given size are
// not added.
size_t Font::openedFallbacks() { return probesOpened; }

Font::Font(FontFace face, std::filesystem::path file, int sizePixels, TTF_Font* ttf, bool colour)
    : fontFace(face), file(std::move(file)), size(sizePixels), font(ttf), colour(colour) {}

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

// The game's side of the question is answered by the Text face alone, so this throws like get()
// when that face is missing. Blanks and joining characters count as drawable without any lookup.
bool Font::canDraw(char32_t codePoint) {
    if (joinsPrevious(codePoint) || DisplayName::isBlank(codePoint)) return true;
    return get(FontFace::Text, 32).providesGlyph(codePoint) ||
           fallbackIndexFor(codePoint, wantsEmoji(codePoint, 0)) != noFallback;
}

// Cuts the line so that the run texts, put end to end, give back the input. With a CJK face
// installed, "Hi 日本" becomes "Hi " drawn by this face and "日本" drawn by the fallback. A byte that
// does not decode is taken as one byte long and stays with the current run.
std::vector<Font::Run> Font::runsOf(std::string_view utf8) const {
    std::vector<Run> runs;
    const Font* current = this;
    for (size_t i = 0; i < utf8.size();) {
        std::optional<unicode::Decoded> one = unicode::decodeAt(utf8, i);
        size_t length = one ? one->length : 1;
        const Font* drawer = current;
        // A blank between words of a fallback face stays in its run: a right-to-left name keeps its words in order.
        const bool blankInRun = one && DisplayName::isBlank(one->point) && current != this && !current->colour &&
                                current->providesGlyph(one->point);
        // Joining characters, undecodable bytes and blanks kept in a fallback run skip the choice
        // of a face and go to the one before them.
        if (one && !joinsPrevious(one->point) && !blankInRun) {
            char32_t next = 0;
            if (auto after = unicode::decodeAt(utf8, i + length)) next = after->point;
            bool emoji = wantsEmoji(one->point, next);
            if (providesGlyph(one->point) && !emoji) {
                drawer = this;
            } else if (size_t index = fallbackIndexFor(one->point, emoji); index != noFallback) {
                // The game's own faces are all bold but the plain one: fallbacks match that weight.
                // A face that cannot be opened leaves the character to this one (its blank box).
                try {
                    drawer = &fallback(index, size, fontFace != FontFace::Plain);
                } catch (const std::exception&) {
                    drawer = this;
                }
            } else {
                drawer = this;
            }
        }
        if (runs.empty() || drawer != runs.back().font) runs.push_back({drawer, {}, {}});
        runs.back().text.append(utf8.substr(i, length));
        // Runs of this face keep an empty script, so they are drawn with the library's defaults,
        // just as a line that needs no fallback is.
        if (one && runs.back().script.empty() && drawer != this) runs.back().script = unicode::scriptOf(one->point);
        current = drawer;
        i += length;
    }
    return runs;
}

// The script is set here as it is in renderOwn(), because joined or reordered text can differ in
// width from unshaped text. A failed measurement gives a run of no size.
Vec2 Font::measureRun(const Run& run) const {
    int w = 0, h = 0;
    Shaping shaping(run.font->font, run.script);
    if (TTF_SizeUTF8(run.font->font, run.text.c_str(), &w, &h) != 0) return {0, 0};
    if (!run.font->colour) return {static_cast<float>(w), static_cast<float>(h)};
    // A colour face is opened at 109 whatever size was asked for, so its extent is scaled: at size
    // 32, a run 218 pixels wide counts as 64.
    float scale = static_cast<float>(size) / 109.0f;
    return {std::round(static_cast<float>(w) * scale), std::round(static_cast<float>(h) * scale)};
}

// One undecodable byte, one character the face lacks, or one that wants an emoji picture sends the
// whole line to runsOf().
bool Font::drawsAll(std::string_view utf8) const {
    for (size_t i = 0; i < utf8.size();) {
        std::optional<unicode::Decoded> one = unicode::decodeAt(utf8, i);
        if (!one) return false;
        char32_t next = 0;
        if (auto after = unicode::decodeAt(utf8, i + one->length)) next = after->point;
        if (!providesGlyph(one->point) || wantsEmoji(one->point, next)) return false;
        i += one->length;
    }
    return true;
}

// The height is this face's line height even when a taller fallback face takes part; the surface
// renderLine() makes can then be higher than this.
Vec2 Font::measure(std::string_view utf8) const {
    if (utf8.empty()) return {0, static_cast<float>(lineHeight())};
    if (drawsAll(utf8)) {
        int w = 0, h = 0;
        if (TTF_SizeUTF8(font, std::string(utf8).c_str(), &w, &h) != 0) return {0, static_cast<float>(lineHeight())};
        return {static_cast<float>(w), static_cast<float>(lineHeight())};
    }
    float width = 0;
    for (const Run& run : runsOf(utf8)) width += measureRun(run).x;
    return {width, static_cast<float>(lineHeight())};
}

SDL_Surface* Font::renderOwn(const std::string& text, int outlinePixels, const std::string& script) const {
    if (outlinePixels <= 0) {
        Shaping shaping(font, script);
        return TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
    }
    // Opened at the first outline and kept until the font is destroyed. For a run of a fallback
    // face this is that face's own second copy, since renderOwn() is called on the run's font.
    if (!outlineFont) {
        outlineFont = TTF_OpenFont(file.string().c_str(), size);
        if (!outlineFont) return nullptr;
    }
    // Setting the width empties the glyph cache, so it is done just when the width differs from
    // the last one used.
    if (outlineFontWidth != outlinePixels) {
        TTF_SetFontOutline(outlineFont, outlinePixels);
        outlineFontWidth = outlinePixels;
    }
    Shaping shaping(outlineFont, script);
    return TTF_RenderUTF8_Blended(outlineFont, text.c_str(), SDL_Color{255, 255, 255, 255});
}

Font::Line Font::renderLine(std::string_view utf8, int outlinePixels) const {
    Line line;
    if (utf8.empty()) return line;
    outlinePixels = std::max(0, outlinePixels);
    if (drawsAll(utf8)) {
        line.glyphs = renderOwn(std::string(utf8), outlinePixels, {});
        return line;
    }
    std::vector<Run> runs = runsOf(utf8);
    // Every face's baseline on this face's own. A face that reaches higher or lower than this
    // one (emoji, CJK) widens the line by the same on both sides, so that a line drawn centred
    // keeps its baseline.
    const float scale = static_cast<float>(size) / 109.0f;
    // The row where a run's top must lie for its baseline to meet this face's, negative when the
    // run reaches higher.
    auto topOf = [&](const Run& run) {
        return ascent() -
               static_cast<int>(std::round(static_cast<float>(run.font->ascent()) * (run.font->colour ? scale : 1.0f)));
    };
    float width = 0;
    int pad = 0;
    for (const Run& run : runs) {
        Vec2 extent = measureRun(run);
        width += extent.x;
        // With a line height of 40 and an ascent of 30, a fallback run of ascent 36 and height 50
        // has its top at -6. It sticks out 6 above and -6 + 50 - 40 = 4 below, so pad is 6, the
        // surface is 52 high and that run starts at row 0.
        pad = std::max({pad, -topOf(run), topOf(run) + static_cast<int>(extent.y) - lineHeight()});
    }
    // The outline margin is added once for the whole line, not per run. Each outlined piece is
    // wider than its measured extent, so neighbours overlap by that margin and merge() keeps the
    // more opaque pixel.
    const int w = static_cast<int>(width) + 2 * outlinePixels, h = lineHeight() + 2 * outlinePixels + 2 * pad;
    line.glyphs = blankLine(w, h);
    if (!line.glyphs) return line;
    float x = 0;
    for (const Run& run : runs) {
        Vec2 extent = measureRun(run);
        const int top = topOf(run) + pad;
        if (run.font->colour) {
            // For an outline the picture is skipped but x still advances below, which leaves the
            // gap where the emoji goes.
            if (outlinePixels == 0) {
                // Made at the first emoji and with the same size as the glyphs, so both layers
                // line up at the same origin.
                if (!line.colour) line.colour = blankLine(w, h);
                SDL_Surface* picture = TTF_RenderUTF8_Blended(run.font->font, run.text.c_str(), {255, 255, 255, 255});
                SDL_Surface* fitted =
                    picture ? scaled(picture, static_cast<int>(extent.x), static_cast<int>(extent.y)) : nullptr;
                if (fitted && line.colour) merge(line.colour, fitted, static_cast<int>(x), top);
                SDL_FreeSurface(fitted);
                SDL_FreeSurface(picture);
            }
        } else if (SDL_Surface* piece = run.font->renderOwn(run.text, outlinePixels, run.script)) {
            merge(line.glyphs, piece, static_cast<int>(x), top);
            SDL_FreeSurface(piece);
        }
        x += extent.x;
    }
    return line;
}

std::shared_ptr<Texture> Font::render(std::string_view utf8) const {
    if (utf8.empty()) {
        // Four zero bytes per pixel make a clear column one line high, so empty text still has a
        // height.
        std::vector<uint8_t> clear(static_cast<size_t>(std::max(1, lineHeight())) * 4, 0);
        return Texture::fromPixels(1, std::max(1, lineHeight()), clear.data(), "text");
    }
    Line line = renderLine(utf8);
    if (!line.glyphs) throw std::runtime_error(std::string("cannot render text: ") + TTF_GetError());
    if (line.colour) {
        // Flattens the emoji into the glyph layer, so a tint on this texture colours them as well;
        // renderLine() keeps them apart. A colour layer exists just when the glyphs came from
        // blankLine(), so the target has the format merge() needs.
        merge(line.glyphs, line.colour, 0, 0);
        SDL_FreeSurface(line.colour);
    }
    return Texture::fromSurface(line.glyphs, "text");
}

SDL_Surface* Font::renderOutlineSurface(std::string_view utf8, int outlinePixels) const {
    if (utf8.empty() || outlinePixels <= 0) return nullptr;
    // Taking the glyphs alone loses no surface, because renderLine() makes no colour layer when
    // the outline is wider than zero.
    return renderLine(utf8, outlinePixels).glyphs;
}

// Gives null for empty text, a width of zero or less, or a failed rendering, where render() gives
// a clear texture or throws.
std::shared_ptr<Texture> Font::renderOutline(std::string_view utf8, int outlinePixels) const {
    SDL_Surface* surface = renderOutlineSurface(utf8, outlinePixels);
    if (!surface) return nullptr;
    return Texture::fromSurface(surface, "text outline");
}

} // namespace updraft
