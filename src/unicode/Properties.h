#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace updraft::unicode {

// The Unicode version the tables were generated from (unicode-data's).
std::string_view version();

// What the display-name rule needs to know of a character (see tools/unicode/make-tables.py).
enum class CharClass : uint8_t {
    Allowed,
    Control,        // Cc, line and paragraph separators
    Invisible,      // format characters, default-ignorables, characters that draw blank
    Unassigned,     // unassigned code points, non-characters, surrogates, private use
    Mark,           // non-spacing and enclosing combining marks
    Joiner,         // U+200D, which emoji sequences use
    EmojiVariation, // U+FE0F, which asks for the emoji picture of the character before it
};
CharClass classOf(char32_t c);
bool isPictographic(char32_t c); // Extended_Pictographic: emoji a joiner may join
int combiningClass(char32_t c);
char32_t simpleCaseFold(char32_t c);
// The character's script as an ISO 15924 tag ("Latn", "Arab"); empty for characters of every
// script (blanks, digits, punctuation, combining marks).
std::string_view scriptOf(char32_t c);
// True for the scripts written right to left.
bool isRightToLeft(std::string_view script);

// The text in Normalization Form C (canonical decomposition, canonical order, composition).
std::u32string nfc(std::u32string_view text);

} // namespace updraft::unicode
