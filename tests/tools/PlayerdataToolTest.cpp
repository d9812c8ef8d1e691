/*
 * Tests the playerdata command-line tool from outside, as a separate process started through the
 * shell. Each test checks the exit code and the combined output, and uses the game's own encoder
 * and decoder to prepare files or to verify what the tool wrote. Files live in a temporary folder
 * that goes away with the test.
 */
#include "platform/io/FileSystem.h"
#include "player/PlayerDataFormat.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/wait.h>

using namespace updraft;
using updraft::test::TempDir;

namespace {

// An exit code of -1 means that the shell could not be started or did not exit normally.
struct ToolRun {
    int exitCode;
    std::string output; // standard output and standard error
};

// Runs the built tool with a shell command line after its name, `input` (no single quotes) on
// its standard input.
ToolRun playerdata(const std::string& arguments, const std::string& input = "") {
    // printf with '%s' passes percent signs and backslashes in the input through unchanged. The
    // tool is last in the pipeline, so its exit code becomes the shell's, and empty input gives it
    // an immediate end of file.
    std::string command = "printf '%s' '" + input + "' | " PLAYERDATA_TOOL " " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return {-1, "cannot run " + command};
    std::string output;
    char buffer[512];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

TEST(PlayerdataTool, showsAndChecksTheFilesTheGameWrites) {
    TempDir dir;
    PlayerData data = PlayerData::defaultRecord();
    data.currency = 1234;
    data.skinOwned.add("Zeppelin");
    ASSERT_EQ(writeFileAtomically(dir / "DataFile.dat", PlayerDataFormat::encode(data)), "");
    std::string file = (dir / "DataFile.dat").string();

    ToolRun shown = playerdata("show " + file);
    EXPECT_EQ(shown.exitCode, 0) << shown.output;
    // The match is exact and the output includes standard error, so a stray warning would fail it
    // too.
    EXPECT_EQ(shown.output, data.toJson() + "\n");

    ToolRun listed = playerdata("show " + file + " --records");
    EXPECT_EQ(listed.exitCode, 0) << listed.output;
    // The column padding is part of the expected text, so a change to the listing's layout has to
    // be made here as well.
    EXPECT_NE(listed.output.find("ClassWithMembersAndTypes          id 1"), std::string::npos) << listed.output;
    EXPECT_NE(listed.output.find("BinaryObjectString                id 11    \"Zeppelin\""), std::string::npos)
        << listed.output;

    EXPECT_EQ(playerdata("check " + file).exitCode, 0);
}

TEST(PlayerdataTool, checkFailsWithTheReadersMessageForADamagedFile) {
    TempDir dir;
    std::string bytes = PlayerDataFormat::encode(PlayerData::defaultRecord());
    // The cut damages the file only while the default record encodes to more than 300 bytes;
    // substr would return a shorter one whole.
    ASSERT_EQ(writeFileAtomically(dir / "cut.dat", bytes.substr(0, 300)), "");
    ToolRun checked = playerdata("check " + (dir / "cut.dat").string());
    EXPECT_EQ(checked.exitCode, 1);
    EXPECT_NE(checked.output.find("runs past the end of the data"), std::string::npos) << checked.output;
    // A file that is missing gives 2, which keeps it apart from the 1 for a file with damaged
    // contents.
    EXPECT_EQ(playerdata("check " + (dir / "missing.dat").string()).exitCode, 2);
}

TEST(PlayerdataTool, writesARecordFromJson) {
    TempDir dir;
    std::string file = (dir / "DataFile.dat").string();
    // The JSON leaves out dailyRewardDate, which must come back as no value, and uses a negative
    // currency to cover the sign.
    ToolRun written = playerdata("write " + file, R"({"currency":-5,"colorOwned":["MainColor","Dusk"]})");
    ASSERT_EQ(written.exitCode, 0) << written.output;
    PlayerData read = PlayerDataFormat::decode(readWholeFile(file).value());
    EXPECT_EQ(read.currency, -5);
    EXPECT_FALSE(read.dailyRewardDate.has_value());
    EXPECT_EQ(read.colorOwned.items(), (std::vector<std::string>{"MainColor", "Dusk"}));
    // This aims at the file written above, so the next comparison shows whether a refused write
    // touched it.
    EXPECT_EQ(playerdata("write " + file, "not json").exitCode, 1);
    EXPECT_EQ(PlayerDataFormat::decode(readWholeFile(file).value()), read) << "a refused record leaves the file";
}

TEST(PlayerdataTool, helpIsAnAnswerAndAMistakeIsNot) {
    struct Case {
        std::string arguments;
        int exitCode;
        const char* why;
    } cases[] = {
        {"--help", 0, "asked for: success"},
        {"-h", 0, "the short form"},
        {"", 2, "nothing asked"},
        {"show", 2, "a command without its file"},
        {"frobnicate file", 2, "an unknown command"},
    };
    // Usage text is expected in the failing cases as well; with both streams merged, the test does
    // not tell which one carried it.
    for (const Case& c : cases) {
        ToolRun run = playerdata(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.why;
        EXPECT_NE(run.output.find("usage: playerdata show FILE"), std::string::npos) << c.why << ": " << run.output;
    }
}

} // namespace
