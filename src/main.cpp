#include "platform/core/App.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/Settings.h"
#include "platform/io/DataFolder.h"
#include "run/AutoPlayer.h"
#include "scenes/Scenes.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace updraft;

namespace {

constexpr const char* usage = R"(usage: updraft [options]
  --headless           no window and no audio device; frames advance by a fixed 1/60 s
  --frames N           stop after N frames (headless runs need it unless the game quits)
  --scene NAME         start in scene NAME instead of "Boot"
  --settings FILE      read settings from FILE (default: $UPDRAFT_SETTINGS or ~/.config/updraft/settings.json)
  --data-dir DIR       keep the player's data in DIR (the "data_dir" setting)
  --seed N             seed the shared random generator (repeatable runs)
  --size WxH           window size in pixels (default 540x960)
  --screenshot FILE    write a PNG of the last frame (with --frames N: after frame N)
  --autoplay           a bot plays: one JSON line per run on stdout (starts in "Game3")
  --runs N             with --autoplay: runs to play before quitting (default 3)
  --show-settings      print the effective settings and exit
  --help               this text
)";

bool parseSize(std::string_view text, int& width, int& height) {
    return std::sscanf(std::string(text).c_str(), "%dx%d", &width, &height) == 2 && width > 0 && height > 0;
}

} // namespace

int main(int argc, char** argv) {
    App::Options options;
    std::string settingsFile = Settings::defaultFile().string();
    bool showSettings = false;
    bool autoplay = false;
    int autoplayRuns = 3;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        auto value = [&](const char* flag) -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "updraft: %s needs a value\n%s", flag, usage);
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--headless") {
            options.headless = true;
            options.draw = false;
        } else if (arg == "--frames") {
            options.frames = std::strtoll(value("--frames").c_str(), nullptr, 10);
        } else if (arg == "--scene") {
            options.firstScene = value("--scene");
        } else if (arg == "--settings") {
            settingsFile = value("--settings");
        } else if (arg == "--data-dir") {
            Settings::instance().set("data_dir", value("--data-dir"));
        } else if (arg == "--seed") {
            Random::seed(std::strtoull(value("--seed").c_str(), nullptr, 10));
        } else if (arg == "--size") {
            if (!parseSize(value("--size"), options.width, options.height)) {
                std::fprintf(stderr, "updraft: --size takes WIDTHxHEIGHT\n");
                return 2;
            }
        } else if (arg == "--screenshot") {
            options.screenshot = value("--screenshot");
        } else if (arg == "--autoplay") {
            autoplay = true;
        } else if (arg == "--runs") {
            autoplayRuns = std::atoi(value("--runs").c_str());
            if (autoplayRuns < 1) {
                std::fprintf(stderr, "updraft: --runs takes a positive number\n");
                return 2;
            }
        } else if (arg == "--show-settings") {
            showSettings = true;
        } else if (arg == "--help" || arg == "-h") {
            std::fputs(usage, stdout);
            return 0;
        } else {
            std::fprintf(stderr, "updraft: unknown option %s\n%s", argv[i], usage);
            return 2;
        }
    }

    Settings::instance().load(settingsFile);
    Log::setDebugEnabled(Settings::instance().getBool("debug_log"));
    if (showSettings) {
        std::fputs(Settings::instance().describe().c_str(), stdout);
        return 0;
    }
    if (!options.screenshot.empty()) {
        if (options.frames < 1) {
            std::fprintf(stderr, "updraft: --screenshot needs --frames N\n");
            return 2;
        }
        options.draw = true; // headless screenshots draw with the software renderer
    }
    if (autoplay && options.firstScene == "Boot") options.firstScene = "Game3";
    if (options.headless && options.frames < 0 && !autoplay) {
        std::fprintf(stderr, "updraft: --headless needs --frames N\n");
        return 2;
    }
    logDebug("data folder: " + DataFolder::path().string());

    registerGameContent();
    if (!SceneManager::isRegistered(options.firstScene)) {
        std::fprintf(stderr, "updraft: no scene named \"%s\"\n", options.firstScene.c_str());
        return 2;
    }
    App app(options);
    if (autoplay) app.beforeFirstScene = [autoplayRuns] { AutoPlayer::ensure("AutoPlayer").runsWanted = autoplayRuns; };
    return app.run();
}
