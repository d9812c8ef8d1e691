// Names that would impersonate, hide text or draw nothing, against the real binary: each is
// refused with the rule's reason and nothing of it is stored; names are kept in NFC.
#include "ServerProcess.h"
#include "unicode/DisplayName.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace updraft::server::test {
namespace {

// Members are built in the order declared: the server needs the folder for its database file, and
// the token is asked for on the port the server announced. Destruction runs the other way, so the
// process is killed before its folder is removed. Each test gets a new fixture, and with it an
// empty database and its own account.
class NameRefusals : public ::testing::Test {
protected:
    updraft::test::TempDir folder;
    ServerProcess server{{"--database", (folder / "server.sqlite").string(), "--port", "0"}};
    std::string token = call(server.port, "/api/v1/anonymous", {}).body["data"]["token"];

    // A refusal can only be told from a lost name if a known one is stored first. The assertion
    // ends the test before its body when this fails.
    void SetUp() override { ASSERT_EQ(rename("Ann").status, 200); }
    Answer rename(const std::string& name) {
        return call(server.port, "/api/v1/user/name", {{"name", name}, {"time", timeNow()}}, token);
    }
    nlohmann::json profile() { return call(server.port, "/api/v1/user/profile", {}, token).body["data"]; }
};

// The string constructor that takes a count repeats one char only, while a combining mark is two
// bytes in UTF-8.
std::string repeated(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

TEST_F(NameRefusals, invisibleFormattingAndUnassignedCharactersAreRefusedAndNothingIsStored) {
    struct Case {
        const char* why;
        std::string name;
        const char* reason;
    };
    // Some literals are cut in two because a hex escape swallows each hex digit after it: without
    // the cut, the "ee" or the "A" that follows would join the escape. The 23 marks stay 23 under
    // NFC, since x has no composed form with an acute accent. In the last case C3 opens a two-byte
    // sequence that never gets its second byte.
    const Case cases[] = {
        {"a right-to-left override",
         "Ann\xE2\x80\xAE"
         "eeL",
         DisplayName::hasInvisible},
        {"a right-to-left isolate",
         "\xE2\x81\xA7"
         "Ann",
         DisplayName::hasInvisible},
        {"a zero width space", "An\xE2\x80\x8Bn", DisplayName::hasInvisible},
        {"a zero width joiner between letters", "An\xE2\x80\x8Dn", DisplayName::hasInvisible},
        {"a word joiner", "An\xE2\x81\xA0n", DisplayName::hasInvisible},
        {"a byte order mark",
         "\xEF\xBB\xBF"
         "Ann",
         DisplayName::hasInvisible},
        {"the Hangul filler alone", "\xE3\x85\xA4", DisplayName::hasInvisible},
        {"the blank Braille pattern alone", "\xE2\xA0\x80", DisplayName::hasInvisible},
        {"the Hangul choseong filler", "\xE1\x85\x9F", DisplayName::hasInvisible},
        {"the half-width Hangul filler", "\xEF\xBE\xA0", DisplayName::hasInvisible},
        {"tag characters", "Ann\xF3\xA0\x81\xA1\xF3\xA0\x81\xBF", DisplayName::hasInvisible},
        {"the non-character U+FFFF", "Ann\xEF\xBF\xBF", DisplayName::hasUnassigned},
        {"a private-use character", "Ann\xEE\x80\x80", DisplayName::hasUnassigned},
        {"23 combining marks", "x" + repeated("\xCC\x81", 23), DisplayName::tooManyMarks},
        {"a control character", "An\x7Fn", DisplayName::hasControl},
        {"bad UTF-8", "An\xC3", DisplayName::notUtf8},
    };
    // The checks are EXPECT, so one wrong case does not hide those after it, and `why` tells which
    // one failed.
    for (const Case& c : cases) {
        Answer answer = rename(c.name);
        EXPECT_EQ(answer.status, 400) << c.why;
        EXPECT_EQ(answer.body["message"], c.reason) << c.why;
    }
    // An association names the account too: the same rule.
    Answer association = call(server.port, "/api/v1/user/associateAccount",
                              {{"platform", "google"},
                               {"platform_id", "g-1"},
                               {"name", "Ann\xE2\x80\xAE"},
                               {"replace", "from_backend"},
                               {"time", timeNow()}},
                              token);
    EXPECT_EQ(association.status, 400);
    EXPECT_EQ(association.body["message"], DisplayName::hasInvisible);
    // Read once after the refusals above, so a name stored by one of them, the association
    // included, would show here. The count is 0 although SetUp named the account: that first
    // naming is not counted as a rename.
    nlohmann::json kept = profile();
    EXPECT_EQ(kept["name"], "Ann");
    EXPECT_EQ(kept["changedName"], 0) << "a refused name uses no rename";
    EXPECT_TRUE(server.running());
}

TEST_F(NameRefusals, aNameIsKeptInNfcWithItsEmojiAndShownSoOnTheBoard) {
    // "Zoë" with a combining diaeresis, CJK, emoji and an emoji family joined by joiners.
    const std::string typed = "\xF0\x9F\x8E\x88Zoe\xCC\x88 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x91\xA8\xE2\x80\x8D"
                              "\xF0\x9F\x91\xA9";
    // Only the e and its diaeresis change: 65 CC 88 becomes C3 AB. The joiner E2 80 8D between the
    // two emoji stays, though the same character between letters is refused in the test above.
    const std::string kept = "\xF0\x9F\x8E\x88Zo\xC3\xAB \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x91\xA8\xE2\x80\x8D"
                             "\xF0\x9F\x91\xA9";
    Answer answer = rename(typed);
    ASSERT_EQ(answer.status, 200) << answer.body.dump();
    EXPECT_EQ(answer.body["data"]["name"], kept);
    // The answer could merely echo the composed name, so the profile is asked for what was stored.
    EXPECT_EQ(profile()["name"], kept);
}

} // namespace
} // namespace updraft::server::test
