/*
 * Checks and normalizes players' names, and derives the key by which they are compared. Both paths
 * decode strict UTF-8 and bring the text to NFC first, so differently composed spellings of a name
 * are treated alike. The check then looks for the first fault, while the key folds case.
 */
#include "DisplayName.h"

#include "Properties.h"
#include "Utf8.h"

namespace updraft {
namespace {

using unicode::CharClass;

// Emoji modifiers (skin tones) sit between an emoji and a joiner.
bool isEmojiModifier(char32_t c) { return c >= 0x1F3FB && c <= 0x1F3FF; }
bool isKeycapBase(char32_t c) { return (c >= '0' && c <= '9') || c == '#' || c == '*'; }

// The emoji a joiner at `at` follows, skipping its variation selector and skin tone.
bool followsEmoji(const std::u32string& text, size_t at) {
    while (at > 0 && (text[at - 1] == 0xFE0F || isEmojiModifier(text[at - 1]))) --at;
    return at > 0 && unicode::isPictographic(text[at - 1]);
}

// Returns the first fault, or null for a good name. Faults of single characters come before
// emptiness and length, so a long name with a control character is refused for the character.
const char* faultOf(const std::u32string& text) {
    size_t marks = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        CharClass kind = unicode::classOf(c);
        // Anything but a mark restarts the count; with a limit of 4, the fifth mark in a row is
        // refused.
        marks = kind == CharClass::Mark ? marks + 1 : 0;
        switch (kind) {
        case CharClass::Allowed: break;
        case CharClass::Control: return DisplayName::hasControl;
        case CharClass::Invisible: return DisplayName::hasInvisible;
        case CharClass::Unassigned: return DisplayName::hasUnassigned;
        case CharClass::Mark:
            if (marks > DisplayName::maxMarksInARow) return DisplayName::tooManyMarks;
            break;
        case CharClass::Joiner:
            if (!followsEmoji(text, i) || i + 1 == text.size() || !unicode::isPictographic(text[i + 1]))
                return DisplayName::hasInvisible;
            break;
        case CharClass::EmojiVariation:
            if (i == 0 || !(unicode::isPictographic(text[i - 1]) || isKeycapBase(text[i - 1])))
                return DisplayName::hasInvisible;
            break;
        }
    }
    // Stays true for a text without characters, so the empty name is refused here too.
    bool onlyBlanks = true;
    for (char32_t c : text) onlyBlanks = onlyBlanks && DisplayName::isBlank(c);
    if (onlyBlanks) return DisplayName::isEmpty;
    // Counts code points after NFC: an e with a combining acute accent is one character, not two.
    if (text.size() > DisplayName::maxCharacters) return DisplayName::tooLong;
    return nullptr;
}

} // namespace

const std::vector<const char*>& DisplayName::refusals() {
    static const std::vector<const char*> all = {notUtf8,      hasControl, hasInvisible, hasUnassigned,
                                                 tooManyMarks, isEmpty,    tooLong};
    return all;
}

bool DisplayName::isBlank(char32_t c) {
    return c == ' ' || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

DisplayName::Checked DisplayName::check(std::string_view name) {
    std::optional<std::u32string> points = unicode::decode(name);
    if (!points) return {{}, notUtf8};
    std::u32string normal = unicode::nfc(*points);
    if (const char* fault = faultOf(normal)) return {{}, fault};
    return {unicode::encode(normal), {}};
}

std::string DisplayName::key(std::string_view name) {
    std::optional<std::u32string> points = unicode::decode(name);
    // Text that cannot be decoded is its own key, byte for byte.
    if (!points) return std::string(name);
    std::u32string folded = unicode::nfc(*points);
    for (char32_t& c : folded) c = unicode::simpleCaseFold(c);
    // Folding can leave text that is no longer in NFC, so it is normalized again.
    return unicode::encode(unicode::nfc(folded));
}

} // namespace updraft
