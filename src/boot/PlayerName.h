#pragma once

#include "unicode/DisplayName.h"

#include <string>
#include <string_view>

namespace updraft {

// The game's side of the display-name rule: the server's own rule (DisplayName, the same code
// the server runs), and on top of it that every character can be drawn by the game's faces.
// Name fields and the names the game sends follow it, so the server never has to refuse one.
class PlayerName {
public:
    static constexpr size_t maxCharacters = DisplayName::maxCharacters;
    static constexpr const char* cannotDraw = "the name holds characters this game cannot show";

    // Why `name` is refused (the server's own wording, or cannotDraw), or empty when it is taken.
    static std::string fault(std::string_view name);
    // The name as it is sent and stored: in NFC, as the server keeps it.
    static std::string normal(std::string_view name);
    // True when `text` is one of the refusals of fault(): a failure answer naming the reason.
    static bool isRefusal(std::string_view text);
    // A refusal as the player reads it, in the scene's language; other texts as they are.
    static std::string shown(std::string_view text);
    // `name` made to fit: bad bytes, control and invisible characters dropped, blanks at the
    // ends trimmed, cut to maxCharacters; `fallback` when what is left is still refused.
    static std::string fitted(std::string_view name, std::string_view fallback = "Player");
};

} // namespace updraft
