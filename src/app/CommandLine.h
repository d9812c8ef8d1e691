#pragma once

#include "platform/core/App.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace updraft {

// What the updraft command line asked for. Parsing only reads the arguments; files and
// folders named here are checked when the game opens them.
struct CommandLine {
    App::Options app;
    std::string settingsFile; // empty: Settings::defaultFile(), where a missing file is fine
    std::string dataDir;      // empty: the "data_dir" setting
    std::optional<uint64_t> seed;
    bool autoplay = false;
    int autoplayRuns = 3;
    int firstLevel = 0; // the level every run starts in (a look at a level's content)
    bool showSettings = false;
    bool verbose = false;     // every log line on the terminal, not only warnings and errors
    std::string scriptFile;   // timed input for the run (see InputScriptFile.h)
    bool printScenes = false; // "scene NAME" on standard output at every scene load
    bool help = false;
};

// Parses the arguments after the program name. `scenes` are the names --scene accepts.
// Returns nullopt with `error` set to one line that names the option and what it takes.
std::optional<CommandLine> parseCommandLine(const std::vector<std::string>& arguments,
                                            const std::vector<std::string>& scenes, std::string& error);
// The --help text, with the scenes listed.
std::string usage(const std::vector<std::string>& scenes);

} // namespace updraft
