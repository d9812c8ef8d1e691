/*
 * Tests Unicode normalisation against the standard's data file, then the display-name rules built
 * on it. The name tests go through DisplayName::check, which returns a fault text and the
 * normalised name, and DisplayName::key, which gives equal keys to names that count as the same.
 * Expected names and inputs are spelled as UTF-8 bytes, so the source file's own encoding plays no
 * part.
 */
#include "unicode/DisplayName.h"
#include "unicode/Properties.h"
#include "unicode/Utf8.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace updraft {
namespace {

// Turns a column of hexadecimal code points separated by blanks into a string: "0044 0307" gives
// two characters. An empty column gives an empty string, and a word that does not start as a
// hexadecimal number makes stoul throw.
std::u32string points(const std::string& field) {
    std::u32string out;
    std::istringstream in(field);
    std::string hex;
    while (in >> hex) out += static_cast<char32_t>(std::stoul(hex, nullptr, 16));
    return out;
}

// Every line of the standard's own conformance file (unicode-data ships it): NFC(c1) = NFC(c2)
// = NFC(c3) = c2 and NFC(c4) = NFC(c5) = c4.
TEST(Nfc, meetsTheStandardsConformanceTest) {
    const char* file = "/usr/share/unicode/NormalizationTest.txt.bz2";
    // popen succeeds once the shell starts, even if bzcat or the data file is missing. That case
    // shows up as no lines read, which the minimum on `checked` below turns into a failure.
    std::unique_ptr<FILE, int (*)(FILE*)> in(popen((std::string("bzcat ") + file + " 2>/dev/null").c_str(), "r"),
                                             pclose);
    ASSERT_TRUE(in) << "cannot read " << file;
    char buffer[4096];
    size_t checked = 0, failed = 0;
    while (fgets(buffer, sizeof buffer, in.get())) {
        std::string line(buffer);
        // Lines starting with # are comments and those starting with @ are part headings; neither
        // holds test data.
        if (line.empty() || line[0] == '#' || line[0] == '@') continue;
        std::vector<std::u32string> columns;
        std::istringstream fields(line);
        std::string field;
        // Stops after the five columns under test, so the trailing comment is never parsed as
        // hexadecimal.
        for (int i = 0; i < 5 && std::getline(fields, field, ';'); ++i) columns.push_back(points(field));
        if (columns.size() < 5) continue;
        ++checked;
        bool good = unicode::nfc(columns[0]) == columns[1] && unicode::nfc(columns[1]) == columns[1] &&
                    unicode::nfc(columns[2]) == columns[1] && unicode::nfc(columns[3]) == columns[3] &&
                    unicode::nfc(columns[4]) == columns[3];
        // Every failure is counted, but the && lets just the first five print their line, which
        // keeps a broken table from flooding the output.
        if (!good && ++failed <= 5) ADD_FAILURE() << "NFC differs on: " << line;
    }
    EXPECT_GT(checked, 15000u) << "install unicode-data (scripts/setup): " << file;
    EXPECT_EQ(failed, 0u);
}

TEST(DisplayName, refusesWhatDrawsNothingOrMisleadsAndKeepsTheNameInNfc) {
    struct Case {
        const char* why;
        std::string name;
        const char* fault; // null: taken
    };
    // Some literals are split in two because a hexadecimal escape takes in every hexadecimal digit
    // that follows: without the split, the "ee" of "eeL" would become part of the escape before
    // it. The cases with four and five marks fix both sides of the limit on marks in a row.
    const Case cases[] = {
        {"letters of several scripts", "Zo\xC3\xAB \xE6\x97\xA5\xE6\x9C\xAC \xD0\x90\xD0\xBD\xD1\x8F", nullptr},
        {"emoji", "\xF0\x9F\x8E\x88Zo\xC3\xAB \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x9A\x80", nullptr},
        {"an emoji family joined by zero width joiners",
         "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7", nullptr},
        {"a heart asked for as an emoji", "I \xE2\x9D\xA4\xEF\xB8\x8F it", nullptr},
        {"a thumb with a skin tone", "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", nullptr},
        {"a right-to-left override",
         "Ann\xE2\x80\xAE"
         "eeL",
         DisplayName::hasInvisible},
        {"a left-to-right mark", "Ann\xE2\x80\x8E", DisplayName::hasInvisible},
        {"a zero width space", "Ann\xE2\x80\x8BLee", DisplayName::hasInvisible},
        {"a zero width joiner between letters", "Ann\xE2\x80\x8DLee", DisplayName::hasInvisible},
        {"a joiner after an emoji but before a letter",
         "\xF0\x9F\x91\xA8\xE2\x80\x8D"
         "a",
         DisplayName::hasInvisible},
        {"a word joiner", "Ann\xE2\x81\xA0Lee", DisplayName::hasInvisible},
        {"a byte order mark",
         "\xEF\xBB\xBF"
         "Ann",
         DisplayName::hasInvisible},
        {"the Hangul filler", "\xE3\x85\xA4", DisplayName::hasInvisible},
        {"the half-width Hangul filler", "\xEF\xBE\xA0", DisplayName::hasInvisible},
        {"the Hangul choseong filler", "\xE1\x85\x9F", DisplayName::hasInvisible},
        {"the blank Braille pattern", "\xE2\xA0\x80", DisplayName::hasInvisible},
        {"a tag character", "Ann\xF3\xA0\x80\x81", DisplayName::hasInvisible},
        {"a variation selector after a letter", "a\xEF\xB8\x8F", DisplayName::hasInvisible},
        {"a soft hyphen", "An\xC2\xADn", DisplayName::hasInvisible},
        {"a non-character", "Ann\xEF\xBF\xBF", DisplayName::hasUnassigned},
        {"a private-use character", "Ann\xEE\x80\x80", DisplayName::hasUnassigned},
        {"an unassigned code point", "Ann\xF0\xAF\xA8\xA0", DisplayName::hasUnassigned},
        {"four combining marks on a letter", "x\xCC\x82\xCC\x83\xCC\x84\xCC\x85", nullptr},
        {"five combining marks in a row", "x\xCC\x82\xCC\x83\xCC\x84\xCC\x85\xCC\x86", DisplayName::tooManyMarks},
        {"23 combining marks",
         "a" +
             [] {
                 // One letter and 23 marks are 24 code points, no more than the length accepted
                 // further down, so the expected fault is about marks and not length.
                 std::string marks;
                 for (int i = 0; i < 23; ++i) marks += "\xCC\x81";
                 return marks;
             }(),
         DisplayName::tooManyMarks},
        {"a line break", "a\nb", DisplayName::hasControl},
        {"only blanks", " \xE3\x80\x80 ", DisplayName::isEmpty},
        {"25 letters", std::string(25, 'x'), DisplayName::tooLong},
    };
    for (const Case& c : cases) {
        DisplayName::Checked checked = DisplayName::check(c.name);
        // A null fault becomes the empty text that check gives for an accepted name.
        EXPECT_EQ(checked.fault, c.fault ? c.fault : "") << c.why;
    }
    // 24 letters each with a combining acute compose to 24 characters: counted after NFC.
    std::string decomposed;
    // This makes 48 code points before composition and 24 after, so a length check on the raw
    // input would refuse it.
    for (int i = 0; i < 24; ++i) decomposed += "e\xCC\x81";
    DisplayName::Checked composed = DisplayName::check(decomposed);
    EXPECT_EQ(composed.fault, "");
    std::string expected;
    for (int i = 0; i < 24; ++i) expected += "\xC3\xA9";
    EXPECT_EQ(composed.name, expected);
    EXPECT_EQ(DisplayName::check("\xE1\x84\x92\xE1\x85\xA1\xE1\x86\xAB").name, "\xED\x95\x9C") << "Hangul jamo compose";
}

TEST(DisplayName, namesThatReadTheSameShareOneKey) {
    // These two differ both in letter case and in whether the accent is composed, so the key has
    // to even out both.
    EXPECT_EQ(DisplayName::key("Zo\xC3\xAB"), DisplayName::key("ZOE\xCC\x88"));
    EXPECT_EQ(DisplayName::key("Stra\xC3\x9F"
                               "e"),
              DisplayName::key("STRA\xE1\xBA\x9E"
                               "E"));
    // Accents still tell names apart: the key does not strip them.
    EXPECT_NE(DisplayName::key("Zoe"), DisplayName::key("Zo\xC3\xAB"));
}

} // namespace
} // namespace updraft
