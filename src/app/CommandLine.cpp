/*
 * Turns the argument strings into a CommandLine in two stages. A loop reads the options one by
 * one, and each value is checked as it is read. The rules that involve several options are checked
 * after the loop, so the order of options on the command line does not matter to them. The first
 * problem ends the parse with `error` set and no result. A repeated option overwrites its earlier
 * value, except --screenshot-at, which adds to a list.
 */
#include "CommandLine.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace updraft {
namespace {

constexpr int64_t maxFrames = std::numeric_limits<int64_t>::max();
// Small enough for the cast to int that stores the run count; the limits below keep the level and
// the window sides within int as well.
constexpr int64_t maxRuns = 1000000;
constexpr int64_t maxLevel = 99; // more than the level design holds; a higher level plays the last
constexpr int64_t maxSidePixels = 16384;

// A whole decimal number from `min` to `max`, nothing before or after it.
std::optional<int64_t> parseWhole(const std::string& text, int64_t min, int64_t max) {
    int64_t value = 0;
    const char* end = text.data() + text.size();
    auto [next, fault] = std::from_chars(text.data(), end, value);
    // from_chars skips no blanks and takes no '+', so " 5" and "+5" fail. "12x" stops before
    // `end`, a number too big for int64_t sets `fault`, and "-5" does parse but falls below every
    // `min` used here.
    if (text.empty() || fault != std::errc() || next != end || value < min || value > max) return std::nullopt;
    return value;
}

// Separate from parseWhole because a seed may use the full unsigned 64-bit range, beyond what
// int64_t holds. Reading into an unsigned value also makes from_chars turn "-1" away.
std::optional<uint64_t> parseSeed(const std::string& text) {
    uint64_t value = 0;
    const char* end = text.data() + text.size();
    auto [next, fault] = std::from_chars(text.data(), end, value);
    if (text.empty() || fault != std::errc() || next != end) return std::nullopt;
    return value;
}

bool parseSize(const std::string& text, int& width, int& height) {
    // Splits at the first 'x': "540x960" gives 540 and 960, while "540x960x2" leaves "960x2" for
    // the height and is refused. Both sides are parsed before either output is written, so a
    // refused size leaves width and height as they were.
    size_t x = text.find('x');
    if (x == std::string::npos) return false;
    auto w = parseWhole(text.substr(0, x), 1, maxSidePixels);
    auto h = parseWhole(text.substr(x + 1), 1, maxSidePixels);
    if (!w || !h) return false;
    width = static_cast<int>(*w);
    height = static_cast<int>(*h);
    return true;
}

std::string joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
    return text;
}

// For example, --level with "100" gives: --level takes a level number from 0 to 99 (got "100").
std::string refusal(const std::string& flag, const std::string& takes, const std::string& given) {
    return flag + " takes " + takes + " (got \"" + given + "\")";
}

} // namespace

std::string usage(const std::vector<std::string>& scenes) {
    // A raw string, so its line breaks and indentation print exactly as typed. The defaults in it
    // are plain text: a change to autoplayRuns, for one, has to be repeated here.
    return R"(usage: updraft [options]
  --headless           no window and no audio device; frames advance by a fixed 1/60 s
  --frames N           stop after N frames (headless runs need it unless the game quits)
  --scene NAME         start in scene NAME instead of "Boot" (the scenes are listed below)
  --settings FILE      read settings from FILE (default: $UPDRAFT_SETTINGS or ~/.config/updraft/settings.json)
  --data-dir DIR       keep the player's data in DIR (the "data_dir" setting)
  --seed N             seed the shared random generator (repeatable runs)
  --size WxH           window size in pixels (default 540x960)
  --screenshot FILE    write a PNG of the last frame (with --frames N: after frame N)
  --autoplay           a bot plays: one JSON line per run on stdout (starts in "Game3")
  --runs N             with --autoplay: runs to play before quitting (default 3)
  --level N            every run starts in level N of the level design (from 0), to look at it
  --show-settings      print the effective settings and exit
  --verbose            show every log line on the terminal, not only warnings and errors
  --script FILE        feed timed input from FILE: presses, moves, releases, the space bar,
                       typed text and keys at frame numbers (the format is in the README)
  --print-scenes       print "scene NAME" on standard output at every scene load
  --realtime           with --headless: frames keep to the clock (1/60 s each), so a real
                       server's answers take as many frames as they would for a player
  --screenshot-at FRAME:FILE
                       write a PNG of frame FRAME (from 1) to FILE during the run (repeatable)
  --help               this text

The full log is kept in updraft.log in the data folder.
scenes: )" +
           joined(scenes) + "\n";
}

std::optional<CommandLine> parseCommandLine(const std::vector<std::string>& arguments,
                                            const std::vector<std::string>& scenes, std::string& error) {
    CommandLine line;
    // autoplayRuns has a default, so its value cannot tell whether --runs was given; the check
    // after the loop needs to know.
    bool runsGiven = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& flag = arguments[i];
        // Takes the next argument as the option's value and moves `i` past it, so that the loop
        // does not read it as an option. Whatever stands there is taken, even another option:
        // "--frames --headless" is refused for the number "--headless". `flag` still refers to the
        // option itself after `i` moves, so later messages name the right one.
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= arguments.size()) {
                error = flag + " needs a value";
                return std::nullopt;
            }
            return arguments[++i];
        };
        if (flag == "--headless") {
            line.app.headless = true;
            // Not final: a requested screenshot turns drawing on again after the loop, wherever
            // --headless stood among the options.
            line.app.draw = false;
        } else if (flag == "--autoplay") {
            line.autoplay = true;
        } else if (flag == "--show-settings") {
            line.showSettings = true;
        } else if (flag == "--verbose") {
            line.verbose = true;
        } else if (flag == "--realtime") {
            line.app.realtime = true;
        } else if (flag == "--print-scenes") {
            line.printScenes = true;
        } else if (flag == "--screenshot-at") {
            auto text = value();
            if (!text) return std::nullopt;
            // Only the first colon separates, so the file name may hold more of them: "12:a:b.png"
            // is frame 12 and file "a:b.png".
            size_t colon = text->find(':');
            auto frame = colon == std::string::npos ? std::nullopt : parseWhole(text->substr(0, colon), 1, maxFrames);
            // `frame` is empty when there is no colon, so the test stops there and never computes
            // with npos.
            if (!frame || colon + 1 >= text->size()) {
                error = refusal(flag, "FRAME:FILE, a frame from 1 up and a file name", *text);
                return std::nullopt;
            }
            line.app.screenshots.push_back({*frame, text->substr(colon + 1)});
        } else if (flag == "--help" || flag == "-h") {
            line.help = true;
        } else if (flag == "--frames" || flag == "--runs") {
            auto text = value();
            if (!text) return std::nullopt;
            auto n = parseWhole(*text, 1, flag == "--frames" ? maxFrames : maxRuns);
            if (!n) {
                error = refusal(flag, "a whole number from 1 up", *text);
                return std::nullopt;
            }
            if (flag == "--frames")
                line.app.frames = *n;
            else
                line.autoplayRuns = static_cast<int>(*n);
            runsGiven = runsGiven || flag == "--runs";
        } else if (flag == "--level") {
            auto text = value();
            if (!text) return std::nullopt;
            auto n = parseWhole(*text, 0, maxLevel);
            if (!n) {
                error = refusal(flag, "a level number from 0 to " + std::to_string(maxLevel), *text);
                return std::nullopt;
            }
            line.firstLevel = static_cast<int>(*n);
        } else if (flag == "--seed") {
            auto text = value();
            if (!text) return std::nullopt;
            line.seed = parseSeed(*text);
            if (!line.seed) {
                error = refusal(flag, "a whole number from 0 up", *text);
                return std::nullopt;
            }
        } else if (flag == "--size") {
            auto text = value();
            if (!text) return std::nullopt;
            if (!parseSize(*text, line.app.width, line.app.height)) {
                error = refusal(flag, "WIDTHxHEIGHT in pixels, each from 1 to " + std::to_string(maxSidePixels), *text);
                return std::nullopt;
            }
        } else if (flag == "--scene") {
            auto text = value();
            if (!text) return std::nullopt;
            if (std::find(scenes.begin(), scenes.end(), *text) == scenes.end()) {
                error = refusal(flag, "one of " + joined(scenes), *text);
                return std::nullopt;
            }
            line.app.firstScene = *text;
        } else if (flag == "--settings" || flag == "--data-dir" || flag == "--screenshot" || flag == "--script") {
            auto text = value();
            if (!text) return std::nullopt;
            // An empty string in these fields means the option was not given, so an empty path
            // would silently act as if the option were absent.
            if (text->empty()) {
                error = flag + " takes a path (got an empty one)";
                return std::nullopt;
            }
            (flag == "--settings"   ? line.settingsFile
             : flag == "--data-dir" ? line.dataDir
             : flag == "--script"   ? line.scriptFile
                                    : line.app.screenshot) = *text;
        } else {
            error = "unknown option " + flag;
            return std::nullopt;
        }
    }
    // Leaves before the combined checks, so "--headless --help" works without --frames. A bad
    // option or value anywhere in the arguments is still refused first.
    if (line.help || line.showSettings) return line;
    if (!line.app.screenshot.empty()) {
        // The parser stores only frame counts from 1 up, so a smaller one means --frames was not
        // given and there is no known last frame to capture.
        if (line.app.frames < 1) {
            error = "--screenshot needs --frames N";
            return std::nullopt;
        }
        line.app.draw = true; // headless screenshots draw with the software renderer
    }
    for (const App::Options::Screenshot& shot : line.app.screenshots) {
        // The last frame itself is allowed: with --frames 10, frame 10 passes and frame 11 is
        // refused. Without --frames there is no end to compare with, and any frame is accepted.
        if (line.app.frames >= 1 && shot.frame > line.app.frames) {
            error = "--screenshot-at " + std::to_string(shot.frame) + ":" + shot.file + " is after the last frame (" +
                    std::to_string(line.app.frames) + ")";
            return std::nullopt;
        }
        line.app.draw = true;
    }
    if (runsGiven && !line.autoplay) {
        error = "--runs goes with --autoplay";
        return std::nullopt;
    }
    // Autoplay is exempt because it ends by its number of runs.
    if (line.app.headless && line.app.frames < 0 && !line.autoplay) {
        error = "--headless needs --frames N (or --autoplay)";
        return std::nullopt;
    }
    // Compares the scene's name, not whether --scene was given, so an explicit "Boot" becomes
    // "Game3" too; any other chosen scene is kept.
    if (line.autoplay && line.app.firstScene == "Boot") line.app.firstScene = "Game3";
    return line;
}

} // namespace updraft
