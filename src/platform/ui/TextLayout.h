#pragma once

#include "platform/ui/LayoutGroup.h"
#include "platform/ui/RichTextParser.h"
#include "platform/ui/TextTextureCache.h"

#include <vector>

namespace updraft {

// One placed piece of a laid-out label: a run of text in one style, or an inline sprite.
// Positions are in the label's units from its rectangle's upper-left corner, y downwards.
struct PlacedRun {
    std::string text;
    FontFace face;
    int pixelSize; // the size the font is drawn at on this screen
    float x, y, width, height;
    Color color;
    bool hasColor;
    int sprite; // >= 0: an inline sprite
    int link;   // >= 0: part of that link
};

struct TextLayoutRequest {
    const RichText* content;
    FontFace face;
    FontFace boldFace;
    float fontSize;      // label units
    float pixelsPerUnit; // screen pixels per label unit
    float width, height; // the rectangle
    bool wrap;
    float lineSpacing;
    TextAnchor alignment;
};

struct TextLayoutResult {
    std::vector<PlacedRun> runs;
    float width = 0, height = 0; // the text's extent
};

// Breaks styled text into lines at spaces (or inside a word longer than the line) and places
// it in the rectangle by the alignment.
TextLayoutResult layoutText(const TextLayoutRequest& request);

} // namespace updraft
