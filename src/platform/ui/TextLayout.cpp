/*
 * Lays styled text out in three passes: spans are cut into words, spaces and line breaks; these
 * fill lines greedily, joining neighbours of the same style into one run; then the lines are
 * stacked and shifted by the alignment. Text is measured with the real font at the whole pixel
 * size it will be drawn at, then divided back into label units, so the layout agrees with the
 * rendered glyphs. Until the last pass a run's x counts from its line's start and its y is unset.
 */
#include "TextLayout.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

namespace updraft {
namespace {

struct Measured {
    float width, lineHeight;
};

int pixelSizeFor(float units, float pixelsPerUnit) {
    // Fonts are opened at whole sizes: 48 units at 0.35 pixels each is 16.8, so 17. The floor of 1
    // keeps tiny labels from asking for size 0.
    return std::max(1, static_cast<int>(std::lround(units * pixelsPerUnit)));
}

float measureWidth(FontFace face, int pixelSize, const std::string& text, float pixelsPerUnit) {
    if (text.empty()) return 0;
    return Font::get(face, pixelSize).measure(text).x / pixelsPerUnit;
}

float lineHeightOf(FontFace face, int pixelSize, float pixelsPerUnit) {
    return static_cast<float>(TTF_FontLineSkip(Font::get(face, pixelSize).ttf())) / pixelsPerUnit;
}

// A word (or the space after it) in one style, the unit of line breaking.
struct Piece {
    // Borrowed from the request's content, which must stay unchanged during the call. A piece with
    // empty text and both flags off is a sprite.
    const TextSpan* span;
    std::string text;
    bool isSpace;
    bool isNewline;
};

// The share of the free width that goes to the left of a line; the left anchors fall to the
// default.
float horizontalFactor(TextAnchor a) {
    switch (a) {
    case TextAnchor::UpperCenter:
    case TextAnchor::MiddleCenter:
    case TextAnchor::LowerCenter: return 0.5f;
    case TextAnchor::UpperRight:
    case TextAnchor::MiddleRight:
    case TextAnchor::LowerRight: return 1;
    default: return 0;
    }
}
// The share of the free height that goes above the text. As y runs downwards, the lower anchors
// give 1.
float verticalFactor(TextAnchor a) {
    switch (a) {
    case TextAnchor::MiddleLeft:
    case TextAnchor::MiddleCenter:
    case TextAnchor::MiddleRight: return 0.5f;
    case TextAnchor::LowerLeft:
    case TextAnchor::LowerCenter:
    case TextAnchor::LowerRight: return 1;
    default: return 0;
    }
}

} // namespace

TextLayoutResult layoutText(const TextLayoutRequest& req) {
    TextLayoutResult result;
    // Split spans into words, spaces and line breaks.
    std::vector<Piece> pieces;
    for (const TextSpan& span : req.content->spans) {
        if (span.sprite >= 0) {
            pieces.push_back({&span, {}, false, false});
            continue;
        }
        std::string word;
        auto pushWord = [&] {
            if (!word.empty()) pieces.push_back({&span, std::move(word), false, false});
            // A moved-from string has no guaranteed content, so it is cleared before the next
            // word.
            word.clear();
        };
        // Going byte by byte is fine for UTF-8, since a space or newline byte never occurs inside
        // a longer character.
        for (char c : span.text) {
            if (c == '\n') {
                pushWord();
                pieces.push_back({&span, {}, false, true});
            } else if (c == ' ') {
                pushWord();
                pieces.push_back({&span, " ", true, false});
            } else {
                word += c;
            }
        }
        // A word ends with its span, so a line may also break where the style changes in mid-word.
        pushWord();
    }

    struct Line {
        std::vector<PlacedRun> runs;
        float width = 0, height = 0;
    };
    // Starting with one line gives empty text the height of one line.
    std::vector<Line> lines(1);
    float baseLine = lineHeightOf(req.face, pixelSizeFor(req.fontSize, req.pixelsPerUnit), req.pixelsPerUnit);

    auto styleOf = [&](const TextSpan& span, float& units, FontFace& face) {
        // An absolute size ignores the request's font size, and with it any shrinking by best fit.
        units = span.absoluteSize ? *span.absoluteSize : req.fontSize * span.sizeScale;
        face = span.bold ? req.boldFace : req.face;
    };
    auto append = [&](Line& line, const Piece& p, float width, float units, FontFace face) {
        int px = pixelSizeFor(units, req.pixelsPerUnit);
        float height = p.span->sprite >= 0 ? units : lineHeightOf(face, px, req.pixelsPerUnit);
        // Merge with the previous run when the style is the same: fewer textures to draw.
        if (!line.runs.empty() && p.span->sprite < 0) {
            PlacedRun& last = line.runs.back();
            if (last.sprite < 0 && last.face == face && last.pixelSize == px && last.color == p.span->color &&
                last.hasColor == p.span->hasColor && last.link == p.span->link) {
                last.text += p.text;
                // The joined text is measured anew, because kerning and rounding can make it
                // differ from the sum of its parts.
                last.width = measureWidth(face, px, last.text, req.pixelsPerUnit);
                line.width = last.x + last.width;
                line.height = std::max(line.height, height);
                return;
            }
        }
        line.runs.push_back({p.text, face, px, line.width, 0, width, height, p.span->color, p.span->hasColor,
                             p.span->sprite, p.span->link});
        line.width += width;
        line.height = std::max(line.height, height);
    };

    for (const Piece& p : pieces) {
        if (p.isNewline) {
            // A line with nothing on it has no height yet, so a blank line takes that of the
            // label's base font.
            if (lines.back().height == 0) lines.back().height = baseLine;
            lines.emplace_back();
            continue;
        }
        float units;
        FontFace face;
        styleOf(*p.span, units, face);
        int px = pixelSizeFor(units, req.pixelsPerUnit);
        float width = p.span->sprite >= 0 ? units * 1.1f : measureWidth(face, px, p.text, req.pixelsPerUnit);
        Line& line = lines.back();
        // This drops spaces at the start of any line, the first one and those after a newline
        // included.
        if (p.isSpace && line.runs.empty()) continue; // no leading spaces on a wrapped line
        // The check for line.width > 0 keeps an overlong word on an empty line instead of starting
        // new lines for it. The 0.01 absorbs float rounding. At width 100, a line of 70 takes a
        // word of 25 but not one of 35.
        if (req.wrap && !p.isSpace && line.width > 0 && line.width + width > req.width + 0.01f) {
            // Trailing spaces do not count towards a finished line.
            while (!line.runs.empty() && line.runs.back().sprite < 0 && !line.runs.back().text.empty() &&
                   line.runs.back().text.back() == ' ') {
                PlacedRun& last = line.runs.back();
                last.text.pop_back();
                last.width = measureWidth(last.face, last.pixelSize, last.text, req.pixelsPerUnit);
                line.width = last.x + last.width;
                // Once a run of spaces is used up it goes, and the loop carries on into the run
                // before it, which may end in spaces of another style.
                if (last.text.empty()) line.runs.pop_back();
            }
            lines.emplace_back();
        }
        // Adding a line can move the vector's storage and leave `line` dangling, so the last line
        // is fetched again.
        append(lines.back(), p, width, units, face);
    }

    float total = 0;
    for (auto& line : lines) {
        if (line.height == 0) line.height = baseLine;
        // Spacing applies to each line, a single one too. Two lines of 50 at 1.2 take 120; centred
        // in a height of 200 they start at y 40, and a run 50 high sits at 45.
        line.height *= req.lineSpacing;
        total += line.height;
        result.width = std::max(result.width, line.width);
    }
    result.height = total;
    // Text taller than the rectangle makes this negative for middle and lower anchors, so it runs
    // out at the top as well.
    float y = (req.height - total) * verticalFactor(req.alignment);
    for (auto& line : lines) {
        float x = (req.width - line.width) * horizontalFactor(req.alignment);
        for (auto& run : line.runs) {
            run.x += x;
            run.y = y + (line.height - run.height) * 0.5f;
            result.runs.push_back(std::move(run));
        }
        y += line.height;
    }
    return result;
}

} // namespace updraft
