#pragma once

#include <string>
#include <string_view>

namespace updraft {

// The backend's rule for display names: 1 to maxCharacters characters of UTF-8, counted in
// characters, without control characters and not only blanks. Name fields and the names the
// game sends follow it, so the server never has to refuse one.
class PlayerName {
public:
    static constexpr size_t maxCharacters = 24;

    // Why the server would refuse `name` (the server's own wording), or empty when it takes it.
    static std::string fault(std::string_view name);
    // True when `text` is one of the refusals of fault(): a failure answer naming the reason.
    static bool isRefusal(std::string_view text);
    // A refusal as the player reads it, in the scene's language; other texts as they are.
    static std::string shown(std::string_view text);
    // `name` made to fit: bad bytes and control characters dropped, blanks at the ends trimmed,
    // cut to maxCharacters; `fallback` when nothing is left.
    static std::string fitted(std::string_view name, std::string_view fallback = "Player");
};

} // namespace updraft
