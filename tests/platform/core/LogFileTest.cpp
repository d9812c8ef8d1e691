/*
 * Checks the size-limited log file on its own and then as a target of the global Log. The first
 * tests write through LogFile and read the files back as raw text. The last sends lines through
 * Log and compares the file with what a LogCapture received. Debug output and the kept file are
 * global settings, so that test restores them.
 */
#include "platform/core/LogFile.h"

#include "platform/core/Log.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace updraft;
using updraft::test::LogCapture;
using updraft::test::TempDir;

namespace {

// Reads in binary mode so that sizes match the bytes on disk. A file that does not exist gives an
// empty string.
std::string readText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(LogFile, staysBoundedAndKeepsTheNewestLinesInOrder) {
    TempDir dir;
    std::string error;
    auto file = LogFile::open(dir / "game.log", 100, error);
    ASSERT_NE(file, nullptr) << error;
    // 30 lines of 10 bytes: two rotations, so the first older file is replaced once.
    for (int i = 0; i < 30; ++i) file->write("line " + std::to_string(1000 + i));
    std::string older = readText(dir / "game.log.1"), current = readText(dir / "game.log");
    EXPECT_LE(older.size(), 100u);
    EXPECT_LE(current.size(), 100u);
    EXPECT_EQ(older + current, [] {
        std::string expected;
        for (int i = 10; i < 30; ++i) expected += "line " + std::to_string(1000 + i) + "\n";
        return expected;
    }()) << "the two files hold the newest lines without a gap";
}

TEST(LogFile, appendsToTheFileOfAnEarlierRun) {
    TempDir dir;
    // The temporary stream closes at the end of this statement, so its text is on disk before
    // LogFile opens the file.
    std::ofstream(dir / "game.log") << "earlier run\n";
    std::string error;
    LogFile::open(dir / "game.log", 1000, error)->write("this run");
    EXPECT_EQ(readText(dir / "game.log"), "earlier run\nthis run\n");
    // The directory does not exist and is not created: open returns null and puts the reason in
    // error.
    EXPECT_EQ(LogFile::open(dir / "missing" / "game.log", 1000, error), nullptr);
    EXPECT_NE(error.find("cannot be opened"), std::string::npos) << error;
}

TEST(Log, theFileGetsEveryLevelWithItsNameAndSinksStillSeeEveryLine) {
    TempDir dir;
    LogCapture capture;
    // An empty result means success. The limit of 1 MiB is far above what this test writes, so no
    // rotation happens.
    ASSERT_EQ(Log::keepInFile(dir / "updraft.log", 1 << 20), "");
    logDebug("a trace");
    logLine("a diagnostic");
    logWarning("a warning");
    logError("an error");
    Log::setDebugEnabled(false);
    logDebug("a silenced trace");
    // The debug switch is global and would otherwise stay off for later tests.
    Log::setDebugEnabled(true);
    Log::stopKeepingFile();
    logLine("after the file closed");

    std::string text = readText(dir / "updraft.log");
    // Searches within the text because each line carries something before its level name.
    for (const char* line : {" debug a trace\n", " info a diagnostic\n", " warning a warning\n", " error an error\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << " in " << text;
    EXPECT_EQ(text.find("silenced"), std::string::npos);
    EXPECT_EQ(text.find("after the file closed"), std::string::npos);
    // The capture gets the bare message without the level, and goes on receiving after the file is
    // closed. The silenced trace reaches neither.
    EXPECT_EQ(capture.lines(),
              (std::vector<std::string>{"a trace", "a diagnostic", "a warning", "an error", "after the file closed"}));
}

} // namespace
