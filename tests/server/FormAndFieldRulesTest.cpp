/*
 * Checks the functions that turn raw request text into values: form decoding, display names,
 * digit-only numbers, progress JSON and the start of a week. The tests share no state and mostly
 * walk a table of inputs and expected outcomes. Refusal shows in two ways: parseForm and
 * parseDigits give no value, while DisplayName::check and checkProgress give a fault text that is
 * empty for good input.
 */
#include "unicode/DisplayName.h"

#include "server/api/FieldRules.h"
#include "server/api/Form.h"
#include "server/api/Week.h"

#include <gtest/gtest.h>

namespace updraft::server {
namespace {

TEST(Form, readsEscapesAndPlusAsBlank) {
    std::string error;
    auto fields = parseForm("name=Ann+Lee&note=%C3%A9t%C3%A9%26more&empty=", error);
    ASSERT_TRUE(fields) << error;
    EXPECT_EQ(fields->at("name"), "Ann Lee");
    // The escaped %26 must be decoded after the text is split at &, or this value would end early
    // and "more" would become a pair without =.
    EXPECT_EQ(fields->at("note"), "\xC3\xA9t\xC3\xA9&more");
    EXPECT_EQ(fields->at("empty"), "");
    // An empty text is a form with no fields, not a refusal.
    EXPECT_TRUE(parseForm("", error)->empty());
}

TEST(Form, refusesEveryMalformedShape) {
    struct Case {
        const char* text;
        const char* why;
    } cases[] = {
        {"a=1&a=2", "a repeated key could carry a second value past the signature"},
        {"a=1&&b=2", "an empty pair"},
        {"a=1&", "a trailing separator"},
        {"novalue", "a pair without ="},
        {"=1", "an empty key"},
        {"a=%4", "a truncated escape"},
        {"a=%zz", "an escape that is not hexadecimal"},
    };
    for (const auto& c : cases) {
        // A fresh string per row, so a message left by an earlier row cannot satisfy the check
        // below.
        std::string error;
        EXPECT_FALSE(parseForm(c.text, error)) << c.text << ": " << c.why;
        EXPECT_FALSE(error.empty()) << c.text;
    }
    std::string error;
    EXPECT_FALSE(parseForm("a=1&b=2&c=3", error, 2)) << "more fields than allowed";
}

TEST(FieldRules, namesAreShortPrintableUtf8) {
    struct Case {
        std::string name;
        bool accepted;
    } cases[] = {
        {"Ann", true},
        {"Zoë Ümlaut", true},
        {"\xE6\x97\xA5\xE6\x9C\xAC", true}, // two CJK characters
        {std::string(24, 'x'), true},
        {std::string(25, 'x'), false},
        {std::string(24, 'x') + "\xC3\xA9", false}, // 25 characters, 26 bytes
        {"", false},
        {"   ", false},
        {"a\nb", false},
        {"a\x7f", false},
        {"a\xC2\x85", false},    // NEL, a C1 control
        {"\xC3", false},         // truncated sequence
        {"\xC0\xAF", false},     // overlong "/"
        {"\xED\xA0\x80", false}, // a surrogate
    };
    for (const auto& c : cases) EXPECT_EQ(DisplayName::check(c.name).fault.empty(), c.accepted) << c.name;
}

TEST(FieldRules, digitsOnlyNumbers) {
    EXPECT_EQ(parseDigits("120", 1000), 120);
    EXPECT_EQ(parseDigits("0", 1000), 0);
    EXPECT_EQ(parseDigits("1000", 1000), 1000);
    // The limit is inclusive, so 1000 passes above and 1001 fails here; the twenty nines exceed 64
    // bits and must be refused, not wrapped.
    for (const char* bad : {"", "-1", "+1", " 1", "1 ", "1e3", "0x10", "12.5", "1001", "99999999999999999999"})
        EXPECT_FALSE(parseDigits(bad, 1000)) << bad;
}

TEST(FieldRules, progressIsABoundedJsonObject) {
    EXPECT_EQ(checkProgress(R"({"currency":5,"skinOwned":["MainSkin"]})"), "");
    EXPECT_NE(checkProgress("[1,2]"), "");
    EXPECT_NE(checkProgress("{\"a\":"), "");
    std::string deep = std::string(17, '[') + std::string(17, ']');
    EXPECT_NE(checkProgress("{\"a\":" + deep + "}"), "");
    // With the enclosing object this nests 16 levels and passes, while the 17 arrays above make 18
    // and fail.
    std::string allowed = std::string(15, '[') + std::string(15, ']');
    EXPECT_EQ(checkProgress("{\"a\":" + allowed + "}"), "");
    // The string alone fills maxProgressBytes, so the 8 bytes of JSON around it push the text
    // over.
    EXPECT_NE(checkProgress("{\"a\":\"" + std::string(maxProgressBytes, 'x') + "\"}"), "");
}

TEST(Week, startsOnMondayMidnightUtc) {
    constexpr int64_t monday = 1766361600; // 2025-12-22 00:00:00 UTC
    struct Case {
        int64_t at;
        int64_t start;
        const char* why;
    } cases[] = {
        {monday, monday, "the first second of the week"},
        {monday - 1, monday - 7 * 86400, "the last second of the week before"},
        {monday + 7 * 86400 - 1, monday, "Sunday 23:59:59"},
        {monday + 2 * 86400 + 43200, monday, "Wednesday noon"},
        {0, -3 * 86400, "1970-01-01 was a Thursday"},
    };
    // For time 0 the week began on Monday 1969-12-29, so the result must be able to go negative.
    for (const auto& c : cases) EXPECT_EQ(weekStart(c.at), c.start) << c.why;
}

} // namespace
} // namespace updraft::server
