/*
 * Launches the built game in a child process and judges each run by what it leaves behind: exit
 * code, captured output, saved preferences, log and screenshot. A test writes its input script
 * before the launch that plays it. The launches within a test share one data folder, so each
 * starts from what the one before it saved, and their order matters.
 */
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>

using updraft::test::TempDir;

namespace {

// A file that cannot be opened gives an empty text, not an error.
std::string readText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The real game driven through its menu by a script, with its own data folder. The script taps
// the controls by their labels and names once they show: the leaderboard's loading panel holds
// the tabs until its request is answered, however long that takes.
class MenuFlow : public ::testing::Test {
protected:
    // Runs in the test's folder, so script and screenshot names may be relative. Each launch
    // overwrites out.txt. A run still going after 60 s is stopped by timeout, whose own exit code
    // of 124 then fails the caller's check for 0.
    int game(const std::string& arguments) const {
        std::string command = "cd " + dir.path().string() +
                              " && timeout 60 env UPDRAFT_SETTINGS=" + (dir / "no-settings.json").string() +
                              " UPDRAFT_DATA_DIR=" + data().string() +
                              " " UPDRAFT_GAME_BINARY " --headless --scene Game3 --print-scenes " + arguments + " > " +
                              (dir / "out.txt").string() + " 2>&1";
        int status = std::system(command.c_str());
        // The status is packed: on Linux an exit with 3 comes back as 768, from which the macro
        // takes the 3. A shell ended by a signal gives -1.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::filesystem::path data() const { return dir / "data"; }
    std::string log() const { return readText(data() / "updraft.log"); }
    TempDir dir;
};

TEST_F(MenuFlow, everyTabThenMuteAndTheNextLaunchStartsMuted) {
    // The unnamed stream closes at the end of this statement, so the script is complete on disk
    // before the game reads it.
    std::ofstream(dir / "menu.script") << "# profile, leaderboard, main tab\n"
                                          "tap \"PROFILE\"\n"
                                          "tap \"RANKS\"\n"
                                          "tap \"PLAY\"\n"
                                          "# settings, then the music switch off, then back\n"
                                          "tap object \"SettingsButton\"\n"
                                          "tap object \"Music/Switch\"\n"
                                          "+20 key escape\n"
                                          "wait no text \"SETTINGS\"\n"
                                          "# the picture is of frame 150\n"
                                          "+150 quit\n";
    // An earlier launch today has shown the day's wheel, so the menu opens on its main tab.
    ASSERT_EQ(game("--frames 5"), 0) << readText(dir / "out.txt");
    // The 20000 frames are only a ceiling. The script quits 150 frames after its last wait is met,
    // so the run gets past frame 150 however long the tabs took.
    ASSERT_EQ(game("--realtime --frames 20000 --script menu.script --screenshot-at 150:settings.png"), 0)
        << readText(dir / "out.txt");
    std::string prefs = readText(data() / "preferences.json");
    EXPECT_TRUE(std::regex_search(prefs, std::regex(R"("music":\s*\{\s*"int":\s*0\s*\})"))) << prefs;
    EXPECT_EQ(log().find("music off"), std::string::npos) << "the first launch had the music on";
    EXPECT_TRUE(std::filesystem::exists(dir / "settings.png"));

    ASSERT_EQ(game("--frames 10"), 0) << readText(dir / "out.txt");
    EXPECT_NE(log().find("music off"), std::string::npos) << "the second launch starts muted";
}

TEST_F(MenuFlow, fromTheProfileTabToItsScreenMuteThereThenRanksAndBackToTheGame) {
    std::ofstream(dir / "screens.script") << "# the profile tab, then its screen of its own from the corner\n"
                                             "20 press 405 115\n+2 release\n"
                                             "+20 press 83 1641\n+2 release\n"
                                             "# the sound button there, then RANKS in its tab bar\n"
                                             "+30 press 86 1838\n+2 release\n"
                                             "+20 press 675 123\n+2 release\n"
                                             "# PLAY leads back to the game\n"
                                             "+60 press 135 123\n+2 release\n";
    ASSERT_EQ(game("--frames 5"), 0) << readText(dir / "out.txt");
    // The script's steps add up to 160 frames, which leaves 60 after the last release for the game
    // scene to come back.
    ASSERT_EQ(game("--realtime --frames 220 --script screens.script"), 0) << readText(dir / "out.txt");
    std::string out = readText(dir / "out.txt");
    // The four lines must follow each other directly, so an extra scene change in between fails
    // the test too.
    EXPECT_NE(out.find("scene Game3\nscene Profile\nscene Leaderboard\nscene Game3\n"), std::string::npos) << out;
    std::string prefs = readText(data() / "preferences.json");
    EXPECT_TRUE(std::regex_search(prefs, std::regex(R"("music":\s*\{\s*"int":\s*0\s*\})"))) << prefs;
}

} // namespace
