/*
 * Checks the client's name rule with tables of inputs: one for the reason a name is refused, one
 * for turning any display name into an acceptable one. The two are tied together, since each
 * fitted name is put through the refusal check again.
 */
#include "boot/PlayerName.h"

#include <gtest/gtest.h>

#include <string>

using updraft::PlayerName;

namespace {

// Shared by both tables; in the second one `fault` holds the expected fitted name, not a reason.
struct NameCase {
    const char* why;
    std::string name;
    std::string fault; // empty: the server takes it
};

TEST(PlayerName, followsTheServersRuleCountingCharactersNotBytes) {
    const NameCase cases[] = {
        {"a plain name", "Ann Lee", ""},
        {"one character is enough", "A", ""},
        {"24 letters is the most", std::string(24, 'x'), ""},
        {"25 letters is one too many", std::string(25, 'x'), "the name is longer than 24 characters"},
        {"24 two-byte letters are 48 bytes but 24 characters",
         [] {
             std::string s;
             // Each pass adds one character of two bytes, so a limit counted in bytes would refuse
             // this name.
             for (int i = 0; i < 24; ++i) s += "\xC3\xA9";
             return s;
         }(),
         ""},
        {"nothing", "", "the name is empty"},
        {"blanks only, an ideographic space among them", " \xE3\x80\x80 ", "the name is empty"},
        {"a tab", "Ann\tLee", "the name holds control characters"},
        {"a line separator", "Ann\xE2\x80\xA8Lee", "the name holds control characters"},
        {"a cut-off sequence", "Ann\xC3", "the name is not valid UTF-8"},
        {"an overlong slash", "\xC0\xAF", "the name is not valid UTF-8"},
        {"a surrogate half", "\xED\xA0\x80", "the name is not valid UTF-8"},
        {"emoji, Latin and CJK", "\xF0\x9F\x8E\x88Zo\xC3\xAB \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x9A\x80", ""},
        {"Thai with its vowel marks", "\xE0\xB8\xAA\xE0\xB8\xA7\xE0\xB8\xB1\xE0\xB8\xAA\xE0\xB8\x94\xE0\xB8\xB5", ""},
        {"a right-to-left override", "Ann\xE2\x80\xAE", "the name holds invisible or formatting characters"},
        {"a zero width space", "Ann\xE2\x80\x8B", "the name holds invisible or formatting characters"},
        {"a non-character", "Ann\xEF\xBF\xBF", "the name holds characters that are not assigned or reserved"},
        {"a script none of the game's faces holds (Tangut)", "\xF0\x97\x80\x80",
         "the name holds characters this game cannot show"},
    };
    for (const NameCase& c : cases) {
        EXPECT_EQ(PlayerName::fault(c.name), c.fault) << c.why;
        if (!c.fault.empty()) {
            // Each reason must also be recognised by isRefusal, which tells a refused name from a
            // failed connection, as the last check shows.
            EXPECT_TRUE(PlayerName::isRefusal(c.fault)) << c.why;
        }
    }
    EXPECT_FALSE(PlayerName::isRefusal("Couldn't connect to server"));
}

TEST(PlayerName, aDisplayNameIsFittedToTheRule) {
    // The limit is applied to characters: 20 letters and five two-byte ones come to 25, so one is
    // dropped and 28 bytes remain. Trimming has to follow the cut: 23 letters and " tail" are cut
    // to 24 characters ending in a blank, which leaves 23.
    const NameCase cases[] = {
        {"a fine name stays", "Sky Fox", "Sky Fox"},
        {"cut at 24 characters, not bytes", std::string(20, 'a') + "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9",
         std::string(20, 'a') + "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"},
        {"controls dropped, ends trimmed", "  Ann\tLee\n ", "AnnLee"},
        {"a cut that ends on a blank is trimmed", std::string(23, 'b') + " tail", std::string(23, 'b')},
        {"bad bytes dropped", "Jo\xFF\xFEy", "Joy"},
        {"nothing left takes the fallback", " \t ", "Player"},
        {"invisible characters dropped",
         "Sky\xE2\x80\x8B\xE2\x80\xAE"
         "Fox",
         "SkyFox"},
        {"kept in NFC", "Zoe\xCC\x88", "Zo\xC3\xAB"},
    };
    for (const NameCase& c : cases) {
        std::string fitted = PlayerName::fitted(c.name);
        EXPECT_EQ(fitted, c.fault) << c.why;
        // Guards against a fitting step that leaves behind something the rule refuses.
        EXPECT_EQ(PlayerName::fault(fitted), "") << c.why;
    }
}

} // namespace
