/*
 * Turns the text of a timed input script into steps and queues them as engine input.
 * readInputScript loads a file for parseInputScript, which gives each line that is neither blank
 * nor a # comment to readStep; that takes words from a LineReader and leaves waits and taps to
 * readWait. These readers return a problem as text, empty for success, and parsing stops at the
 * first one, with source and line number put in front. scheduleInputScript then maps points to
 * screen pixels and queues the steps that are plain input.
 */
#include "InputScriptFile.h"

#include "platform/ui/Canvas.h"

#include <nlohmann/json.hpp>

#include <algorithm>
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

// Largest number a frame word may hold, itself included. Two such numbers add up to 2^54, which a
// uint64_t holds without wrapping.
constexpr uint64_t maxFrame = uint64_t{1} << 53;

// The error for an unknown key lists these names in this order, so a new entry shows up there by
// itself.
const std::pair<const char*, Key> keyNames[] = {
    {"return", Key::Return}, {"backspace", Key::Backspace}, {"delete", Key::Delete}, {"escape", Key::Escape},
    {"left", Key::Left},     {"right", Key::Right},         {"home", Key::Home},     {"end", Key::End},
    {"tab", Key::Tab},
};

// The line's words, read one at a time; the text action takes the rest of the line whole.
class LineReader {
public:
    // Keeps a view, not a copy: the words handed out point into the caller's text and are valid
    // only as long as it is.
    explicit LineReader(std::string_view text) : rest(text) {}

    // Only spaces and tabs part words. The last word runs to the end because find_first_of then
    // gives npos; after it each call returns an empty word, which got reports as the end of the
    // line.
    std::string_view next() {
        skipSpaces();
        size_t end = rest.find_first_of(" \t");
        std::string_view word = rest.substr(0, end);
        rest.remove_prefix(word.size());
        return word;
    }
    // Leaves nothing behind, so atEnd is true afterwards.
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
    // The next word, or a whole text in double quotes (backslash escapes kept, for JSON).
    std::string_view nextWordOrQuoted() {
        skipSpaces();
        if (!rest.starts_with('"')) return next();
        // Starts after the opening quote. A backslash skips two characters, so an escaped quote
        // does not end the text: "a\"b" timeout gives "a\"b" and leaves the timeout.
        size_t end = 1;
        while (end < rest.size() && rest[end] != '"') end += rest[end] == '\\' ? 2 : 1;
        // The min is for a text that is never closed, where end may lie past the line. The piece
        // then lacks its closing quote and quotedText refuses it.
        std::string_view word = rest.substr(0, std::min(end + 1, rest.size()));
        rest.remove_prefix(word.size());
        return word;
    }

private:
    void skipSpaces() {
        while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
    }
    std::string_view rest;
};

// The whole word must be digits: 12x stops early and is refused, and so are -1, an empty word and
// a value too big for 64 bits.
std::optional<uint64_t> wholeNumber(std::string_view text) {
    uint64_t value = 0;
    auto [end, fault] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || fault != std::errc() || end != text.data() + text.size() || value > maxFrame)
        return std::nullopt;
    return value;
}

// Reads timeouts as well as points, so it lets negative numbers through and leaves the range to
// the caller. inf and nan can parse as numbers, hence the isfinite checks.
std::optional<float> coordinate(std::string_view text) {
    float value = 0;
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 170000
    // The web build's standard library reads no floating-point numbers with from_chars; strtof
    // reads the same plain decimals (the game keeps the "C" locale), once the forms that only it
    // takes (blanks, a sign '+', hexadecimal) are turned away.
    if (text.empty() || text.front() == '+' || std::isspace(static_cast<unsigned char>(text.front())) ||
        text.find_first_of("xX") != std::string_view::npos)
        return std::nullopt;
    // strtof needs a terminating zero, which a view into the middle of a line lacks.
    std::string copy(text);
    char* end = nullptr;
    // strtof sets errno on a range error but does not clear it on success, so an old value would
    // refuse a good number.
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

std::string got(std::string_view word) {
    return word.empty() ? std::string(", got the end of the line") : ", got \"" + std::string(word) + "\"";
}

// A JSON string of at least one character; "" with `problem` set otherwise.
std::string quotedText(std::string_view quoted, const char* what, std::string& problem) {
    // The last argument turns exceptions off: bad JSON comes back as a discarded value. Anything
    // after the closing quote is bad JSON too, so text "a" b is refused.
    nlohmann::json value = nlohmann::json::parse(quoted, nullptr, false);
    if (!quoted.starts_with('"') || value.is_discarded() || !value.is_string()) {
        problem = std::string("expected ") + what + " in double quotes" + got(quoted);
        return {};
    }
    std::string text = value.get<std::string>();
    if (text.empty()) problem = std::string("expected ") + what + " of at least one character" + got(quoted);
    return text;
}

// What a wait or a tap looks for, then its timeout if given; returns "" or what was expected.
std::string readWait(std::string_view action, LineReader& words, ScriptStep& step) {
    std::string problem;
    if (action == "tap") {
        std::string_view what = words.nextWordOrQuoted();
        // The word keeps its quotes, so tap "object" presses a control labelled object, while tap
        // object "Door" looks for an object named Door.
        step.action = what == "object" ? ScriptStep::Action::TapObject : ScriptStep::Action::Tap;
        if (what == "object")
            step.text = quotedText(words.nextWordOrQuoted(), "an object's name", problem);
        else
            step.text = quotedText(what, "a control's label (or object and its name)", problem);
    } else {
        std::string_view kind = words.next();
        if (kind == "no") {
            step.absent = true;
            kind = words.next();
            if (kind != "object" && kind != "text")
                return "expected what to wait to be gone (object or text) after wait no" + got(kind);
        }
        if (kind == "scene") {
            step.action = ScriptStep::Action::WaitScene;
            std::string_view name = words.next();
            // A scene's name is a bare word, so without this check a forgotten name in wait scene
            // timeout 5 would make timeout the name.
            if (name.empty() || name == "timeout") return "expected a scene's name after wait scene" + got(name);
            step.text = std::string(name);
        } else if (kind == "object") {
            step.action = ScriptStep::Action::WaitObject;
            step.text = quotedText(words.nextWordOrQuoted(), "an object's name", problem);
        } else if (kind == "text") {
            step.action = ScriptStep::Action::WaitText;
            step.text = quotedText(words.nextWordOrQuoted(), "a text", problem);
        } else {
            return "expected what to wait for (scene, object, text or no)" + got(kind);
        }
    }
    // Reported before the timeout is read, so the first mistake in the line is the one named.
    if (!problem.empty()) return problem;
    if (words.atEnd()) return {};
    std::string_view keyword = words.next();
    if (keyword != "timeout") return "expected \"timeout\" or the end of the line" + got(keyword);
    std::string_view secondsWord = words.next();
    auto seconds = coordinate(secondsWord);
    if (!seconds || *seconds <= 0) return "expected the timeout in seconds (a number above 0)" + got(secondsWord);
    step.timeoutSeconds = *seconds;
    return {};
}

// Reads one line into `step`; returns "" or what was expected. `afterWait`: a wait or a tap
// came before, so the frame is counted from the frame it is met in and can only be +N.
std::string readStep(std::string_view lineText, uint64_t previousFrame, bool afterWait, ScriptStep& step) {
    LineReader words(lineText);
    std::string_view frameWord = words.next();
    std::string_view action;
    if (frameWord == "wait" || frameWord == "tap") {
        // A wait may leave its frame out: it starts looking at once (+0).
        std::swap(action, frameWord);
        step.frame = std::max<uint64_t>(previousFrame, 1);
    } else {
        bool relative = frameWord.starts_with('+');
        auto frame = wholeNumber(relative ? frameWord.substr(1) : frameWord);
        if (!frame || (!relative && *frame == 0))
            return "expected a frame (a whole number from 1 up, or +N for N frames after the previous step)" +
                   got(frameWord);
        if (afterWait && !relative)
            return "expected +N after a wait or a tap (the frame it is met in is known only as the game runs)" +
                   got(frameWord);
        step.frame = relative ? previousFrame + *frame : *frame;
        // After frame 10, +5 gives 15. A first step of +0 would give 0, but frames count from 1,
        // so it becomes 1.
        if (step.frame == 0) step.frame = 1;
        // An equal frame passes, so several steps can share one.
        if (step.frame < previousFrame)
            return "expected a frame from " + std::to_string(previousFrame) + " up (steps go in frame order)" +
                   got(frameWord);
        action = words.next();
    }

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
        std::string problem;
        // Takes the whole rest of the line, so stray words after the quoted text fail here instead
        // of being dropped.
        step.text = quotedText(words.remainder(), "a text", problem);
        if (!problem.empty()) return problem;
    } else if (action == "key") {
        step.action = ScriptStep::Action::Key;
        std::string_view name = words.next();
        std::string names;
        for (auto& [keyName, key] : keyNames) {
            names += (names.empty() ? "" : ", ") + std::string(keyName);
            if (name == keyName) step.key = key;
        }
        // An unknown name leaves step.key untouched, so this check relies on a fresh step holding
        // Key::Other. The loop has by now gathered all the names for the message.
        if (step.key == Key::Other) return "expected a key (" + names + ")" + got(name);
    } else if (action == "quit" || action == "print") {
        step.action = action == "quit" ? ScriptStep::Action::Quit : ScriptStep::Action::Print;
    } else if (action == "wait" || action == "tap") {
        if (std::string problem = readWait(action, words, step); !problem.empty()) return problem;
    } else {
        return "expected an action (press, move, release, space, text, key, print, quit, wait or tap)" + got(action);
    }
    // Catches extra words after any action, such as release now.
    if (!words.atEnd()) return "expected the end of the line" + got(words.remainder());
    return {};
}

} // namespace

std::optional<std::vector<ScriptStep>> parseInputScript(std::string_view text, const std::string& source,
                                                        std::string& error) {
    std::vector<ScriptStep> steps;
    uint64_t previousFrame = 0;
    bool afterWait = false;
    int lineNumber = 0;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view lineText = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // A carriage return is no blank to LineReader and would otherwise stick to the last word
        // of the line.
        if (lineText.ends_with('\r')) lineText.remove_suffix(1);
        // Counted before blank and comment lines are skipped, so the number in an error matches
        // the file.
        ++lineNumber;
        LineReader probe(lineText);
        if (probe.atEnd() || probe.next().starts_with('#')) continue;
        ScriptStep step;
        step.line = lineNumber;
        if (std::string problem = readStep(lineText, previousFrame, afterWait, step); !problem.empty()) {
            error = source + ":" + std::to_string(lineNumber) + ": " + problem;
            return std::nullopt;
        }
        // The steps after a wait count from the frame it is met in.
        previousFrame = step.waits() ? 0 : step.frame;
        afterWait = afterWait || step.waits();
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
    // Reaching the end of the file is normal and does not set bad; a failed read does.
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
    // The mean is geometric: ratios of 4 and 1 give a scale of 2, not 2.5.
    float scale = std::sqrt(screenPixels.x / reference.x * (screenPixels.y / reference.y));
    return {screenPixels.x / 2 + (units.x - reference.x / 2) * scale,
            screenPixels.y / 2 + (units.y - reference.y / 2) * scale};
}

void scheduleInputScript(const std::vector<ScriptStep>& steps, InputScript& script, Vec2 screenPixels,
                         uint64_t fromFrame) {
    for (const ScriptStep& step : steps) {
        Vec2 at = step.inPixels ? step.point : canvasPointToScreen(step.point, screenPixels);
        // Step frame 1 is the first after fromFrame: with fromFrame 100 it lands on 101. The max
        // keeps a step of frame 0 from landing on fromFrame itself.
        uint64_t frame = fromFrame + std::max<uint64_t>(step.frame, 1);
        switch (step.action) {
        case ScriptStep::Action::Press: script.pressAtFrame(frame, at); break;
        case ScriptStep::Action::Move: script.moveAtFrame(frame, at); break;
        case ScriptStep::Action::Release: script.releaseAtFrame(frame); break;
        case ScriptStep::Action::SpaceDown: {
            // The space bar goes in twice for the same frame, as a pointer press and as a key
            // press, so code that listens for either one sees it.
            script.eventAtFrame(frame, {InputEvent::Type::PointerDown, PointerSource::SpaceBar});
            InputEvent key{InputEvent::Type::KeyDown};
            key.key = Key::Space;
            script.eventAtFrame(frame, key);
            break;
        }
        case ScriptStep::Action::SpaceUp:
            script.eventAtFrame(frame, {InputEvent::Type::PointerUp, PointerSource::SpaceBar});
            break;
        case ScriptStep::Action::Text: {
            InputEvent typed{InputEvent::Type::Text};
            typed.text = step.text;
            script.eventAtFrame(frame, typed);
            break;
        }
        case ScriptStep::Action::Key: {
            InputEvent key{InputEvent::Type::KeyDown};
            key.key = step.key;
            script.eventAtFrame(frame, key);
            break;
        }
        // These steps are not input events, so nothing is queued for them here. They are listed
        // one by one, without a default, so that a compiler can warn about a new action left out.
        case ScriptStep::Action::Print:
        case ScriptStep::Action::Quit:
        case ScriptStep::Action::WaitScene:
        case ScriptStep::Action::WaitObject:
        case ScriptStep::Action::WaitText:
        case ScriptStep::Action::Tap:
        case ScriptStep::Action::TapObject: break;
        }
    }
}

} // namespace updraft
