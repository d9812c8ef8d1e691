#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace updraft {

// The rule for players' display names, one implementation for the server and the game's name
// fields alike. A name is taken in Normalization Form C and must be 1 to maxCharacters
// characters of strict UTF-8, not only blanks, without control characters, characters that
// draw nothing (format and bidirectional controls, zero-width and default-ignorable
// characters, Hangul fillers, the blank Braille pattern), unassigned, private-use or
// non-characters, and without more than maxMarksInARow combining marks in a row. A zero width
// joiner is taken only between two emoji, and the emoji variation selector only after an
// emoji or a keycap's digit; tag characters are refused.
class DisplayName {
public:
    static constexpr size_t maxCharacters = 24;
    static constexpr size_t maxMarksInARow = 4;

    // The refusals, in the server's wording (clients match them to show them translated).
    static constexpr const char* notUtf8 = "the name is not valid UTF-8";
    static constexpr const char* hasControl = "the name holds control characters";
    static constexpr const char* hasInvisible = "the name holds invisible or formatting characters";
    static constexpr const char* hasUnassigned = "the name holds characters that are not assigned or reserved";
    static constexpr const char* tooManyMarks = "the name holds too many combining marks in a row";
    static constexpr const char* isEmpty = "the name is empty";
    static constexpr const char* tooLong = "the name is longer than 24 characters";
    static const std::vector<const char*>& refusals();

    struct Checked {
        std::string name;  // the name in NFC, as it is to be stored and shown
        std::string fault; // why it is refused, or empty
    };
    static Checked check(std::string_view name);

    // The form two names are compared in: NFC, case-folded. Names with equal keys read the same.
    static std::string key(std::string_view name);

    // True for the blanks a name may hold between words, but not only of.
    static bool isBlank(char32_t c);
};

} // namespace updraft
