/*
 * Reads a text of timed input into ScriptStep values and queues them as engine input events. The
 * text is cut into lines, each line into words, and each step's frame is checked against the step
 * before it, which also serves as the base for +N. The first bad line ends the parse, and no steps
 * are returned. Scheduling is a separate, later call because points stay in the units they were
 * written in until the screen size is known.
 */
#include "InputScriptFile.h"

#include "platform/ui/Canvas.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <utility>

namespace updraft {

namespace {

// Limits each number written in a script, not the frame that a chain of +N steps adds up to.
constexpr uint64_t maxFrame = uint64_t{1} << 53;

// Serves both the lookup and the list of names in the error message, so a key added here is
// accepted and reported together. The space bar is absent because it has an action of its own.
const std::pair<const char*, Key> keyNames[] = {
    {"return", Key::Return}, {"backspace", Key::Backspace}, {"delete", Key::Delete}, {"escape", Key::Escape},
    {"left", Key::Left},     {"right", Key::Right},         {"home", Key::Home},     {"end", Key::End},
    {"tab", Key::Tab},
};

// The line's words, read one at a time; the text action takes the rest of the line whole.
class LineReader {
public:
    explicit LineReader(std::string_view text) : rest(text) {}

    // Returns an empty view at the end of the line, which callers report as a missing word. The
    // blank after a word stays in `rest` until the next call skips it.
    std::string_view next() {
        skipSpaces();
        size_t end = rest.find_first_of(" \t");
        std::string_view word = rest.substr(0, end);
        rest.remove_prefix(word.size());
        return word;
    }
    // Drops blanks at both ends but keeps those inside, and uses up the line, so atEnd() is true
    // afterwards.
    std::string_view remainder() {
        skipSpaces();
        std::string_view all = rest;
        while (!all.empty() && (all.back() == ' ' || all.back() == '\t')) all.remove_suffix(1);
        rest = {};
        return all;
    }
    bool atEnd() {
        skipSpaces();
        return rest.empty();
    }

private:
    void skipSpaces() {
        while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
    }
    // A view into the caller's text, as are the words handed out: they stay valid while the reader
    // moves on, but not beyond the text itself.
    std::string_view rest;
};

std::optional<uint64_t> wholeNumber(std::string_view text) {
    uint64_t value = 0;
    auto [end, fault] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || fault != std::errc() || end != text.data() + text.size() || value > maxFrame)
        return std::nullopt;
    return value;
}

// Takes negative numbers, so a point may lie outside the screen. The finite check is needed
// because both ways of reading accept words such as "inf" and "nan".
std::optional<float> coordinate(std::string_view text) {
    float value = 0;
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 170000
    // The web build's standard library reads no floating-point numbers with from_chars; strtof
    // reads the same plain decimals (the game keeps the "C" locale), once the forms that only it
    // takes (blanks, a sign '+', hexadecimal) are turned away.
    if (text.empty() || text.front() == '+' || std::isspace(static_cast<unsigned char>(text.front())) ||
        text.find_first_of("xX") != std::string_view::npos)
        return std::nullopt;
    // strtof needs a terminating zero, which a view into the middle of a line does not have.
    std::string copy(text);
    char* end = nullptr;
    // strtof sets errno on a range error but does not clear it on success, so an older value would
    // look like a failure.
    errno = 0;
    value = std::strtof(copy.c_str(), &end);
    if (errno != 0 || end != copy.c_str() + copy.size() || !std::isfinite(value)) return std::nullopt;
#else
    auto [end, fault] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || fault != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
#endif
    return value;
}

// Reads one line into `step`; returns "" or what was expected.
std::string readStep(std::string_view lineText, uint64_t previousFrame, ScriptStep& step) {
    auto got = [](std::string_view word) {
        return word.empty() ? std::string(", got the end of the line") : ", got \"" + std::string(word) + "\"";
    };
    LineReader words(lineText);
    std::string_view frameWord = words.next();
    bool relative = frameWord.starts_with('+');
    // The '+' is cut off first because from_chars would refuse it. "+0" is valid and means the
    // previous step's frame, while a plain "0" is refused since frames count from 1.
    auto frame = wholeNumber(relative ? frameWord.substr(1) : frameWord);
    if (!frame || (!relative && *frame == 0))
        return "expected a frame (a whole number from 1 up, or +N for N frames after the previous step)" +
               got(frameWord);
    // After a step at frame 10, "+5" gives 15. A first step of "+0" would give 0, as there is no
    // step before it, and is raised to frame 1.
    step.frame = relative ? previousFrame + *frame : *frame;
    if (step.frame == 0) step.frame = 1;
    // Equal frames pass, so several steps can share one. A +N sum that wraps around also comes out
    // smaller than the previous frame and is refused here.
    if (step.frame < previousFrame)
        return "expected a frame from " + std::to_string(previousFrame) + " up (steps go in frame order)" +
               got(frameWord);

    std::string_view action = words.next();
    if (action == "press" || action == "move") {
        step.action = action == "press" ? ScriptStep::Action::Press : ScriptStep::Action::Move;
        std::string_view xWord = words.next();
        auto x = coordinate(xWord);
        if (!x) return "expected the point's x (a number)" + got(xWord);
        std::string_view yWord = words.next();
        auto y = coordinate(yWord);
        if (!y) return "expected the point's y (a number)" + got(yWord);
        step.point = {*x, *y};
        if (!words.atEnd()) {
            std::string_view unit = words.next();
            if (unit != "px") return "expected \"px\" or the end of the line after the point" + got(unit);
            step.inPixels = true;
        }
    } else if (action == "release") {
        step.action = ScriptStep::Action::Release;
    } else if (action == "space") {
        std::string_view edge = words.next();
        if (edge != "down" && edge != "up") return "expected \"down\" or \"up\" after space" + got(edge);
        step.action = edge == "down" ? ScriptStep::Action::SpaceDown : ScriptStep::Action::SpaceUp;
    } else if (action == "text") {
        step.action = ScriptStep::Action::Text;
        std::string_view quoted = words.remainder();
        // The third argument turns exceptions off, so malformed JSON comes back as a discarded
        // value. Parsing as JSON also decodes the escapes and refuses anything after the closing
        // quote.
        nlohmann::json value = nlohmann::json::parse(quoted, nullptr, false);
        if (!quoted.starts_with('"') || value.is_discarded() || !value.is_string())
            return "expected a text in double quotes" + got(quoted);
        step.text = value.get<std::string>();
        if (step.text.empty()) return "expected a text of at least one character" + got(quoted);
    } else if (action == "key") {
        step.action = ScriptStep::Action::Key;
        std::string_view name = words.next();
        std::string names;
        for (auto& [keyName, key] : keyNames) {
            names += (names.empty() ? "" : ", ") + std::string(keyName);
            if (name == keyName) step.key = key;
        }
        // Key::Other is what a fresh step starts with, so finding it here means no name in the
        // table matched. The caller must therefore pass a new step for each line.
        if (step.key == Key::Other) return "expected a key (" + names + ")" + got(name);
    } else {
        return "expected an action (press, move, release, space, text or key)" + got(action);
    }
    // Catches extra words after any action, such as "5 release now". The text action has already
    // used up its line.
    if (!words.atEnd()) return "expected the end of the line" + got(words.remainder());
    return {};
}

} // namespace

std::optional<std::vector<ScriptStep>> parseInputScript(std::string_view text, const std::string& source,
                                                        std::string& error) {
    std::vector<ScriptStep> steps;
    uint64_t previousFrame = 0;
    int lineNumber = 0;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view lineText = text.substr(0, end);
        // The last line may lack a newline; then everything left is removed and the loop ends.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Files with Windows line ends leave a '\r', which LineReader would count as part of the
        // last word.
        if (lineText.ends_with('\r')) lineText.remove_suffix(1);
        ++lineNumber;
        // A reader of its own, so that looking at the first word does not use it up for readStep.
        // Skipped lines have already been counted, which keeps the numbers in messages true to the
        // file.
        LineReader probe(lineText);
        if (probe.atEnd() || probe.next().starts_with('#')) continue;
        ScriptStep step;
        step.line = lineNumber;
        if (std::string problem = readStep(lineText, previousFrame, step); !problem.empty()) {
            error = source + ":" + std::to_string(lineNumber) + ": " + problem;
            return std::nullopt;
        }
        previousFrame = step.frame;
        steps.push_back(std::move(step));
    }
    return steps;
}

std::optional<std::vector<ScriptStep>> readInputScript(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file.string() + ": cannot be read";
        return std::nullopt;
    }
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) {
        error = file.string() + ": cannot be read";
        return std::nullopt;
    }
    return parseInputScript(text, file.string(), error);
}

Vec2 canvasPointToScreen(Vec2 units, Vec2 screenPixels) {
    // As an overlay canvas with its default match fits the reference to the screen: scaled by
    // the mean of the width and height ratios, centred.
    Vec2 reference = Canvas::referenceResolution;
    // On a 540 × 960 screen both ratios are 0.5, so the scale is 0.5 and (0, 0) lands on (0, 0).
    // On 1080 × 960 the scale is about 0.707 and (0, 0) lands near (158, -199): with another
    // aspect ratio, the reference's corners no longer meet the screen's.
    float scale = std::sqrt(screenPixels.x / reference.x * (screenPixels.y / reference.y));
    return {screenPixels.x / 2 + (units.x - reference.x / 2) * scale,
            screenPixels.y / 2 + (units.y - reference.y / 2) * scale};
}

// Each point is converted once, for the size passed in, so the size must be that of the screen the
// script will play on.
void scheduleInputScript(const std::vector<ScriptStep>& steps, InputScript& script, Vec2 screenPixels) {
    for (const ScriptStep& step : steps) {
        Vec2 at = step.inPixels ? step.point : canvasPointToScreen(step.point, screenPixels);
        switch (step.action) {
        case ScriptStep::Action::Press: script.pressAtFrame(step.frame, at); break;
        case ScriptStep::Action::Move: script.moveAtFrame(step.frame, at); break;
        case ScriptStep::Action::Release: script.releaseAtFrame(step.frame); break;
        case ScriptStep::Action::SpaceDown: {
            // The space bar acts as a pointer and as a key, so going down queues two events in the
            // same frame, the pointer's first. Going up queues only the pointer's release.
            script.eventAtFrame(step.frame, {InputEvent::Type::PointerDown, PointerSource::SpaceBar});
            InputEvent key{InputEvent::Type::KeyDown};
            key.key = Key::Space;
            script.eventAtFrame(step.frame, key);
            break;
        }
        case ScriptStep::Action::SpaceUp:
            script.eventAtFrame(step.frame, {InputEvent::Type::PointerUp, PointerSource::SpaceBar});
            break;
        case ScriptStep::Action::Text: {
            InputEvent typed{InputEvent::Type::Text};
            typed.text = step.text;
            script.eventAtFrame(step.frame, typed);
            break;
        }
        case ScriptStep::Action::Key: {
            InputEvent key{InputEvent::Type::KeyDown};
            key.key = step.key;
            script.eventAtFrame(step.frame, key);
            break;
        }
        }
    }
}

} // namespace updraft
