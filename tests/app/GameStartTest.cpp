/*
 * Launches the built game as a child process and judges it from outside: by its exit status, its
 * two output streams and the files it leaves. Each test gets its own temporary folder with a data
 * folder and a saved score in it; game() runs one shell command there, waits for it to end and
 * returns what it saw. Log and preferences stay in place between the launches of one test, so the
 * order of launches matters where a later one builds on an earlier one. The last test also spawns
 * a game directly, because it needs two at once and sends signals by process id.
 */
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// POSIX leaves this declaration to the program; posix_spawn below takes it to hand the test's own
// environment to the first game.
extern char** environ;

using updraft::test::TempDir;

namespace {

struct GameRun {
    // Also -1 when the pipe could not be opened or the shell did not exit normally, so a run that
    // broke down cannot pass for one that returned 0.
    int status; // the exit status; 124 when it had to be stopped
    std::string output;
    std::string errors;
};

// A file that is missing or cannot be opened reads as an empty string, without an error. The wait
// for the lock file relies on this: it reads the file before the game may have made it.
std::string readText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every file of a folder with its bytes: what "nothing was touched" compares.
std::map<std::string, std::string> snapshot(const std::filesystem::path& folder) {
    // Keyed and sorted by name, so two snapshots compare equal whatever order the file system
    // lists the entries in. Only the folder's top level is walked.
    std::map<std::string, std::string> files;
    std::error_code error;
    // With the error code the iterator does not throw when the folder cannot be opened; the result
    // is then an empty map.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        files[entry.path().filename().string()] = readText(entry.path());
    return files;
}

// Starts and stops the real game the way a player's shell would, with its own settings and
// data folder (never the user's), and standard error kept apart from standard output.
class GameStart : public ::testing::Test {
protected:
    // Runs before every test, so each starts from a data folder that holds just this file. The
    // score is read back later: the menu's "BEST : 120" comes from this 120.5.
    void SetUp() override {
        std::filesystem::create_directories(dataDir());
        std::ofstream(dataDir() / "preferences.json") << R"({"score": {"float": 120.5}})";
    }

    std::filesystem::path dataDir() const { return dir / "data"; }

    // `environment` holds "-u NAME" for variables the game runs without, then NAME=VALUE;
    // `launcher` runs the game (xvfb-run).
    GameRun game(const std::string& arguments, const std::string& environment = "",
                 const std::string& launcher = "") const {
        // Sorted into two lists because env takes its -u options before the assignments. "-u
        // DISPLAY A=1" becomes " -u DISPLAY" and " A=1". Words are split at white space, so a
        // value cannot hold a space.
        std::string unset, assigned;
        std::istringstream words(environment);
        for (std::string word; words >> word;) {
            // The second half of the condition reads the variable's name into the same word, so
            // the line below appends the name and not "-u" again.
            if (word == "-u" && words >> word)
                unset += " -u " + word;
            else
                assigned += " " + word;
        }
        // The cd makes relative names in the arguments (scripts, settings, screenshots) land in
        // the test's folder. The caller's assignments follow the two defaults, and env lets the
        // last one win: this is how a case can point UPDRAFT_DATA_DIR elsewhere. Nothing is
        // quoted, so the shell splits the arguments into words, and paths must be free of spaces.
        std::string command = "cd " + dir.path().string() + " && timeout 60 env" + unset +
                              " UPDRAFT_SETTINGS=" + (dir / "no-settings.json").string() +
                              " UPDRAFT_DATA_DIR=" + dataDir().string() + assigned + " " + launcher +
                              " " UPDRAFT_GAME_BINARY " " + arguments + " 2>" + (dir / "errors.txt").string();
        // The pipe carries standard output only; standard error goes to a file, which keeps the
        // two apart.
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) return {-1, "", "cannot run " + command};
        std::string output;
        // Reads until the child closes its end. Closing the pipe earlier could kill a game that is
        // still printing with SIGPIPE and change its status.
        char buffer[512];
        while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
        // Waits for the shell to end, so errors.txt is complete when the next line reads it.
        int status = pclose(pipe);
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output, readText(dir / "errors.txt")};
    }

    // Replaces the whole file. The stream is a temporary, closed at the end of the statement, so
    // the text is on disk before a game starts.
    void writeSettings(const std::string& json) const { std::ofstream(dir / "settings.json") << json; }

    TempDir dir;
};

// Each case must end with status 2, its message on standard error, nothing on standard output and
// a data folder equal byte for byte to the one before. The messages are searched for, not compared
// whole, so a case may give just the beginning, as the scene list does.
TEST_F(GameStart, refusalsSayWhatTheOptionTakesAndTouchNothing) {
    std::ofstream(dir / "plain-file") << "not a folder";
    std::string plainFile = (dir / "plain-file").string();
    struct Case {
        std::string arguments;
        std::string settings; // the --settings file's content when the arguments name it
        std::string environment;
        std::string message;
        const char* why;
    } cases[] = {
        {"--frames abc", "", "", "--frames takes a whole number from 1 up (got \"abc\")",
         "used to quit at once with 0"},
        {"--frames -5", "", "", "--frames takes a whole number from 1 up (got \"-5\")", "a negative count"},
        {"--seed x", "", "", "--seed takes a whole number from 0 up (got \"x\")", "used to seed with 0"},
        {"--scene Nope", "", "", "--scene takes one of AdsDemo, Boot, ", "the scenes are listed"},
        {"--settings missing.json", "", "", "--settings takes a JSON settings file: missing.json does not exist",
         "a mistyped settings path used to run on the defaults"},
        {"--settings settings.json", "{\"backend_url\": 5", "",
         "--settings takes a JSON settings file: settings.json is not valid JSON", "a broken file used to be skipped"},
        {"--settings settings.json", R"({"backend_url": 5})", "",
         "settings: backend_url = 5 (from settings.json) is refused: backend_url takes a URL",
         "a number where a URL belongs"},
        {"--settings settings.json", R"({"start_local_server": "maybe"})", "",
         "settings: start_local_server = maybe (from settings.json) is refused: start_local_server takes 0 "
         "or 1",
         "used to count as yes"},
        {"--data-dir " + plainFile, "", "",
         "--data-dir takes a folder the game can create and write in: " + plainFile + " is not a folder",
         "a file where the folder belongs"},
        {"--data-dir " + plainFile + "/profile", "", "",
         "--data-dir takes a folder the game can create and write in: " + plainFile + "/profile cannot be created",
         "a folder that cannot be made"},
        {"", "", "UPDRAFT_DATA_DIR=" + plainFile,
         "the data_dir setting takes a folder the game can create and write in", "the same from the settings"},
        {"--bogus", "", "", "unknown option --bogus", "a typo"},
        {"--script missing.script", "", "", "--script takes a script file: missing.script: cannot be read",
         "a mistyped script path"},
        {"--script bad.script", "", "", "--script takes a script file: bad.script:2: expected an action",
         "a bad script names its line, before anything runs"},
    };
    // The first line is valid and the second misspells its action, which is why the expected
    // message says bad.script:2.
    std::ofstream(dir / "bad.script") << "10 press 540 450\n+3 relase\n";
    auto before = snapshot(dataDir());
    for (const Case& c : cases) {
        // Written for every case, also with empty content, so that no case finds the settings of
        // the one before it.
        writeSettings(c.settings);
        // The added options would let the game run five frames and leave with 0 if it accepted the
        // argument. They also show that a bad "--frames abc" is refused although a good --frames
        // follows it.
        GameRun run = game(c.arguments + " --headless --frames 5", c.environment);
        EXPECT_EQ(run.status, 2) << c.why << ": " << run.errors;
        EXPECT_NE(run.errors.find("updraft: " + c.message), std::string::npos) << c.why << ": " << run.errors;
        EXPECT_EQ(run.output, "") << c.why;
        EXPECT_EQ(snapshot(dataDir()), before) << c.why << ": the data folder is left as it was";
    }
}

// A player's first seconds, scripted: PLAY, then the burner held until the balloon crashes,
// then PLAY AGAIN on the game-over panel, which loads the game scene afresh.
TEST_F(GameStart, aScriptedRunPressesPlayHoldsAndPrintsEverySceneLoad) {
    std::ofstream(dir / "play.script") << "# PLAY, then hold: the balloon climbs straight into the obstacles\n"
                                          "10 press 540 450\n"
                                          "+3 release\n"
                                          "+10 press 540 900\n"
                                          "# let go long after the crash and press PLAY AGAIN\n"
                                          "600 release\n"
                                          "+10 press 540 540\n"
                                          "+3 release\n";
    // An earlier launch today has shown the day's wheel, so the menu opens on PLAY.
    ASSERT_EQ(game("--headless --scene Game3 --frames 5").status, 0);
    // 700 frames leave 87 after the last release in frame 613 for the restart to load the scene.
    // The first picture is taken before PLAY is pressed in frame 10, the second while the burner
    // is held.
    GameRun run = game("--headless --scene Game3 --seed 1 --frames 700 --script play.script --print-scenes "
                       "--screenshot-at 5:menu.png --screenshot-at 300:run.png");
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.output, "scene Game3\nscene Game3\n") << "the first load, then the restart's";
    std::string log = readText(dataDir() / "updraft.log");
    EXPECT_NE(log.find("Start Game"), std::string::npos) << "PLAY and the held touch started a run";
    EXPECT_NE(log.find("clicked restart"), std::string::npos) << log;
    for (const char* picture : {"menu.png", "run.png"}) {
        // Checks only the signature at the start of the file; a missing picture reads as empty
        // text and fails here too.
        std::string png = readText(dir / picture);
        EXPECT_TRUE(png.starts_with("\x89PNG")) << picture;
    }
    EXPECT_NE(readText(dir / "menu.png"), readText(dir / "run.png")) << "two moments, two pictures";

    // Steps beyond the last frame are a warning and not a failure: the status stays 0.
    GameRun cut = game("--headless --scene Game3 --frames 5 --script play.script");
    EXPECT_EQ(cut.status, 0) << cut.errors;
    EXPECT_NE(cut.errors.find("--script: line 8 acts in frame 613, after the last frame (5)"), std::string::npos)
        << "steps the run never reaches are pointed out: " << cut.errors;
}

// The same run by what the screen shows: no frame in it depends on how fast the game loads.
// A wait that is never met ends the run with status 1 and says what the screen held instead.
TEST_F(GameStart, aScriptWaitsForWhatTheScreenShowsAndAWaitNotMetFailsTheRun) {
    // Each wait or tap restarts the count, so "+10 press" means ten frames after the tap on
    // StartButton was met. The touch is held through the wait for GAME OVER and let go one frame
    // later; quit then ends the run.
    std::ofstream(dir / "play.script") << "wait scene Game3\n"
                                          "tap object \"StartButton\"\n"
                                          "+10 press 540 900\n"
                                          "wait text \"GAME OVER\" timeout 60\n"
                                          "+1 release\n"
                                          "tap \"PLAY AGAIN\"\n"
                                          "wait text \"BEST\"\n"
                                          "+1 quit\n";
    ASSERT_EQ(game("--headless --scene Game3 --frames 5").status, 0);
    // The frame count is only an upper bound here, far beyond what the script needs.
    GameRun run = game("--headless --scene Game3 --seed 1 --frames 20000 --script play.script --print-scenes");
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.output, "scene Game3\nscene Game3\n") << "the first load, then the restart's";
    std::string log = readText(dataDir() / "updraft.log");
    EXPECT_NE(log.find("Start Game"), std::string::npos);
    EXPECT_NE(log.find("clicked restart"), std::string::npos) << log;

    std::ofstream(dir / "wait.script") << "# the panel comes only after a run\n"
                                          "wait text \"GAME OVER\" timeout 0.5\n";
    GameRun waited = game("--headless --scene Game3 --frames 20000 --script wait.script");
    EXPECT_EQ(waited.status, 1);
    EXPECT_NE(waited.errors.find("updraft: --script: wait.script:2: waited 0.5 s for a text \"GAME OVER\" on the "
                                 "screen in vain; the screen showed scene Game3; texts "),
              std::string::npos)
        << waited.errors;
    // The closing quote is left out of the pattern, so whatever follows the 120 on the screen does
    // not matter.
    EXPECT_NE(waited.errors.find("\"BEST : 120"), std::string::npos) << "the texts it showed: " << waited.errors;
    EXPECT_NE(readText(dataDir() / "updraft.log").find("waited 0.5 s"), std::string::npos) << "the log has it too";

    // Now the last frame comes before the timeout. An unmet wait still fails the run with 1,
    // unlike the unreached timed steps above, which leave it at 0.
    GameRun cut = game("--headless --scene Game3 --frames 30 --script wait.script");
    EXPECT_EQ(cut.status, 1);
    EXPECT_NE(cut.errors.find("the run's last frame (30) came while waiting for a text \"GAME OVER\""),
              std::string::npos)
        << cut.errors;
}

// Help is an answer and not an error: status 0, and the text on standard output, where refusals
// print nothing.
TEST_F(GameStart, helpListsTheScenes) {
    GameRun run = game("--help");
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.output.find("scenes: AdsDemo, Boot, "), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Game3"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("--verbose"), std::string::npos) << run.output;
}

TEST_F(GameStart, withoutADisplayTheWindowedGameSaysSoAndStopsAtOnce) {
    // No --frames: before, the game ran on SDL's offscreen fallback until it was killed.
    GameRun run = game("", "-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER");
    // Status 1 shows the game gave up by itself; had it kept running, timeout would have stopped
    // it after 60 seconds with 124.
    EXPECT_EQ(run.status, 1) << run.errors;
    EXPECT_NE(run.errors.find("no display to open the window on"), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("--headless"), std::string::npos) << "it says how to run without one";
    EXPECT_EQ(run.errors.find("XDG_RUNTIME_DIR"), std::string::npos) << "the libraries' own noise is kept off";
}

TEST_F(GameStart, withADisplayTheWindowOpensAndAMissingSoundCardIsOneLine) {
    // A missing xvfb-run fails the test here with a clear message, instead of later with the
    // status of a command that was not found.
    ASSERT_EQ(std::system("command -v xvfb-run >/dev/null"), 0) << "xvfb-run is missing: run scripts/setup";
    // The desktop's D-Bus and X libraries keep some allocations to the end, which a sanitizer
    // build would report as leaks of the game's.
    GameRun run =
        game("--frames 30", "-u SDL_VIDEODRIVER -u SDL_AUDIODRIVER ASAN_OPTIONS=detect_leaks=0", "xvfb-run -a");
    EXPECT_EQ(run.status, 0) << run.errors;
    // This machine may have a sound card or not; without one, the terminal shows one line.
    EXPECT_TRUE(run.errors.empty() || run.errors.starts_with("no sound device (")) << run.errors;
    // Counts line ends: empty errors give 0, the one allowed message gives 1.
    EXPECT_LE(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
}

TEST_F(GameStart, theTerminalShowsWarningsAndTheLogFileEverything) {
    GameRun quiet = game("--headless --frames 5");
    ASSERT_EQ(quiet.status, 0) << quiet.errors;
    EXPECT_EQ(quiet.errors, "") << "diagnostics stay off the terminal";
    // Kept from the first run, since the size check at the end needs the log as it was before the
    // second.
    std::string log = readText(dataDir() / "updraft.log");
    EXPECT_NE(log.find(" debug data folder: " + dataDir().string()), std::string::npos) << log;

    GameRun verbose = game("--headless --frames 5 --verbose");
    ASSERT_EQ(verbose.status, 0) << verbose.errors;
    EXPECT_NE(verbose.errors.find("data folder: " + dataDir().string()), std::string::npos) << verbose.errors;
    // A log started afresh would be about as long as the first one; only appending makes it
    // longer.
    EXPECT_GT(readText(dataDir() / "updraft.log").size(), log.size()) << "a second run adds to the log";
}

TEST_F(GameStart, aFullLogIsSetAsideAsTheOlderOne) {
    std::string older = "2026-01-01 00:00:00.000 info an older run\n";
    // Pads the single line with x to 4,194,404 bytes, 100 more than 4 MiB, which is enough for the
    // game to set the log aside at its next start.
    older.resize(4 * 1024 * 1024 + 100, 'x');
    std::ofstream(dataDir() / "updraft.log", std::ios::binary) << older;
    GameRun run = game("--headless --frames 5");
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(readText(dataDir() / "updraft.log.1"), older) << "the older log is kept whole";
    std::string fresh = readText(dataDir() / "updraft.log");
    // 64 KiB is far below the 4 MiB of the old log, so none of that bulk can have been carried
    // over.
    EXPECT_LT(fresh.size(), 64 * 1024u);
    EXPECT_NE(fresh.find("data folder:"), std::string::npos) << fresh;
}

// The first game is spawned directly because game() returns only when its game has ended, and its
// shell would hide the process id that the lock file, the message and the signals are about.
TEST_F(GameStart, aSecondGameOnTheSameDataFolderLeavesTheFirstAlone) {
    std::string binary = UPDRAFT_GAME_BINARY, folder = dataDir().string();
    // So many frames that the game runs until it is killed.
    std::vector<std::string> words = {binary,     "--headless", "--scene",    "Game3",
                                      "--frames", "100000000",  "--data-dir", folder};
    // Holds pointers into the strings of words, which must stay unchanged until the spawn; the
    // null pointer added last marks the end of the list.
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t first = 0;
    // Returns an error number instead of setting errno, so 0 is success.
    ASSERT_EQ(posix_spawn(&first, binary.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    // A failed ASSERT leaves the test at once, and this destructor then still kills and reaps the
    // first game, even a paused one. Pid 0 switches it off; the check matters because kill(0, ...)
    // would signal the test's whole process group.
    struct StopAtEnd {
        pid_t pid;
        ~StopAtEnd() {
            if (pid > 0 && kill(pid, SIGKILL) == 0) waitpid(pid, nullptr, 0);
        }
    } firstGame{first};

    // The first game writes its process id into the lock file once it holds the folder.
    std::string pid = std::to_string(first) + "\n";
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Polls until the file holds exactly this process id or 30 seconds have passed; the check
    // after the loop tells the two apart.
    while (readText(dataDir() / "updraft.lock") != pid && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(readText(dataDir() / "updraft.lock"), pid);
    // Paused, the first game still holds the folder but writes nothing of its own meanwhile.
    ASSERT_EQ(kill(first, SIGSTOP), 0);

    // Taken only after the pause, or the first game's own writing could show up as a difference.
    auto before = snapshot(dataDir());
    GameRun second = game("--headless --frames 5");
    EXPECT_EQ(second.status, 1) << second.errors;
    EXPECT_NE(second.errors.find(folder + " is in use by another running game (process " + std::to_string(first) + ")"),
              std::string::npos)
        << second.errors;
    EXPECT_EQ(snapshot(dataDir()), before) << "the first game's files are untouched";

    // SIGKILL gives the game no chance to clean up, so the lock file stays behind with the old
    // process id. The next launch must get the folder all the same.
    ASSERT_EQ(kill(first, SIGKILL), 0);
    // Reaps the process, so it is fully gone before the next game asks for the folder.
    waitpid(first, nullptr, 0);
    // Disarms the guard: once reaped, the number may belong to another process.
    firstGame.pid = 0;
    GameRun afterCrash = game("--headless --frames 5");
    EXPECT_EQ(afterCrash.status, 0) << "a game that died frees the folder: " << afterCrash.errors;
}

} // namespace
