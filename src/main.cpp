/*
 * Starts the game in steps, each of which can end the process before the next: command line,
 * settings, input script, data folder, and then the App that runs the scenes. Whatever can be
 * refused without the data folder is checked before it is taken, so asking for help or for the
 * settings leaves it alone. The settings are shared through Settings::instance(), which is how the
 * folder named on the command line reaches later steps.
 */
#include "app/CommandLine.h"
#include "app/InputScriptFile.h"
#include "app/ScenePrinter.h"
#include "app/ScriptPlayer.h"
#include "platform/core/App.h"
#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/Settings.h"
#include "platform/io/DataFolder.h"
#include "run/AutoPlayer.h"
#include "run/GameManager.h"
#include "scenes/Scenes.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using namespace updraft;

namespace {

// Status 2: the command line or the settings ask for something the game cannot do;
// status 1: the game could not run as asked (no display, data folder in use).
constexpr int refused = 2;
constexpr int failed = 1;

// 4 MiB, or 4,194,304 bytes.
constexpr uintmax_t logFileMaxBytes = 4 * 1024 * 1024;

// Returns the status, so that a caller can report and leave in one statement.
int refuse(const std::string& message) {
    std::fprintf(stderr, "updraft: %s\n", message.c_str());
    return refused;
}

// Reads the settings file and checks every value; "" when the game can go on.
std::string loadSettings(const CommandLine& line) {
    Settings& settings = Settings::instance();
    bool named = !line.settingsFile.empty();
    // The second argument tells load whether the player named the file or it is the default one;
    // the message below differs in the same way.
    std::string problem =
        settings.load(named ? std::filesystem::path(line.settingsFile) : Settings::defaultFile(), named);
    if (!problem.empty()) return named ? "--settings takes a JSON settings file: " + problem : "settings: " + problem;
    // Set after the load so that the command line wins over the file, and before problems() so
    // that this value is checked with the rest.
    if (!line.dataDir.empty()) settings.set("data_dir", line.dataDir);
    std::string all;
    // refuse puts "updraft: " before the first problem only, so the later ones bring their own:
    // "a" and "b" become "a\nupdraft: b" and print as two prefixed lines.
    for (const std::string& each : settings.problems()) all += (all.empty() ? "" : "\nupdraft: ") + each;
    return all;
}

// Takes the data folder for this game and starts the log file in it.
int holdDataFolder(const CommandLine& line) {
    DataFolder::Hold hold = DataFolder::hold();
    if (hold.outcome == DataFolder::Hold::Outcome::InUse) {
        std::fprintf(stderr, "updraft: %s; close it or pass --data-dir DIR\n", hold.message.c_str());
        return failed;
    }
    // The message blames the place the folder came from. The command line is asked first, because
    // loadSettings has copied its folder into data_dir and both would be set. When neither names
    // one, the default folder failed, which is status 1 rather than 2.
    if (hold.outcome == DataFolder::Hold::Outcome::Unusable) {
        const char* takes = "a folder the game can create and write in: ";
        if (!line.dataDir.empty()) return refuse(std::string("--data-dir takes ") + takes + hold.message);
        if (!Settings::instance().get("data_dir").empty())
            return refuse(std::string("the data_dir setting takes ") + takes + hold.message);
        std::fprintf(stderr, "updraft: the data folder %s\n", hold.message.c_str());
        return failed;
    }
    std::filesystem::path logFile = DataFolder::path() / "updraft.log";
    // A log file that cannot be kept is only a warning; the game goes on.
    if (std::string error = Log::keepInFile(logFile, logFileMaxBytes); !error.empty())
        logWarning("the log is not kept: " + error);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    registerGameContent();
    std::vector<std::string> scenes = SceneManager::registeredNames();
    std::string error;
    std::optional<CommandLine> line = parseCommandLine({argv + 1, argv + argc}, scenes, error);
    if (!line) return refuse(error + "\n(updraft --help lists the options)");
    if (line->help) {
        std::fputs(usage(scenes).c_str(), stdout);
        return 0;
    }
    Log::setTerminalLevel(line->verbose ? LogLevel::Debug : LogLevel::Warning);

    if (std::string problem = loadSettings(*line); !problem.empty()) return refuse(problem);
    Log::setDebugEnabled(Settings::instance().getBool("debug_log"));
    if (line->showSettings) {
        std::fputs(Settings::instance().describe().c_str(), stdout);
        return 0;
    }
    std::vector<ScriptStep> script;
    // error is filled by the reader when it returns nothing, and a script that cannot be read
    // stops the start here.
    if (!line->scriptFile.empty()) {
        auto steps = readInputScript(line->scriptFile, error);
        if (!steps) return refuse("--script takes a script file: " + error);
        script = std::move(*steps);
    }
    if (int status = holdDataFolder(*line); status != 0) return status;
    logDebug("data folder: " + DataFolder::path().string());
    // Once a step waits, frame numbers no longer tell when later steps act, so the warning is
    // given only for scripts without waits. With 100 frames to run, a last step at frame 120 is
    // reported. This has to happen before the script is moved into the player.
    bool scriptWaits = std::any_of(script.begin(), script.end(), [](const ScriptStep& step) { return step.waits(); });
    if (!script.empty() && !scriptWaits && line->app.frames >= 1 &&
        script.back().frame > static_cast<uint64_t>(line->app.frames))
        logWarning("--script: line " + std::to_string(script.back().line) + " acts in frame " +
                   std::to_string(script.back().frame) + ", after the last frame (" + std::to_string(line->app.frames) +
                   ")");

    // Without a seed on the command line the generator is left as it is.
    if (line->seed) Random::seed(*line->seed);
    GameManager::firstLevel = line->firstLevel;
    // Static: in the browser the frames go on after main has returned, and the engine keeps it.
    static ScriptPlayer player(std::move(script), line->scriptFile, line->app.frames);
    App app(line->app);
    // These helpers are set up in a callback that App is given before run, since they need the
    // running engine; each is created only when asked for.
    app.beforeFirstScene = [&line] {
        if (line->printScenes) Engine::current().ownedSystem<ScenePrinter>();
        if (!player.empty()) player.start();
        if (line->autoplay) AutoPlayer::ensure("AutoPlayer").runsWanted = line->autoplayRuns;
    };
    int status = app.run();
    // A failed script decides the exit status, even when the app itself ended with 0.
    if (!player.failure().empty()) {
        std::fprintf(stderr, "updraft: --script: %s\n", player.failure().c_str());
        return failed;
    }
    return status;
}
