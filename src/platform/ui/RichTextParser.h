#pragma once

#include "platform/core/Math.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace updraft {

// One piece of styled text, or one inline sprite, as the markup gave it.
struct TextSpan {
    std::string text; // empty for a sprite
    Color color = Color::white();
    bool hasColor = false; // false: the label's own colour
    bool bold = false;
    float sizeScale = 1; // <size=N%> or <size=N> relative to the label
    std::optional<float> absoluteSize;
    int sprite = -1; // >= 0: an inline sprite of the label's sheet
    int link = -1;   // index into RichText::links, or -1
};

struct RichText {
    std::vector<TextSpan> spans;
    std::vector<std::string> links; // link ids in order of appearance
};

// Parses the interface's markup: <color=#RRGGBB[AA]> … </color>, <b> … </b>, <i> … </i> (read,
// drawn upright), <size=N> or <size=N%> … </size>, <sprite index=N color="#RRGGBB"> (or
// <sprite=N>), <link="id"> … </link>. A tag it does not understand, a malformed one, or a
// closing tag with no opening one stays in the text as written; tags left open run to the end.
RichText parseRichText(std::string_view markup);
// The text with every understood tag removed (sprites removed too).
std::string stripRichText(std::string_view markup);
std::optional<Color> parseHexColor(std::string_view text);

} // namespace updraft
