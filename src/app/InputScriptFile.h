#pragma once

#include "platform/core/Input.h"
#include "platform/core/Math.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace updraft {

// A file of timed input for `updraft --script FILE`: one step a line, each at a frame.
//
//   # a comment (whole lines only); blank lines are skipped
//   FRAME press X Y [px]   the pointer goes down at a point
//   FRAME move X Y [px]    the pointer moves (held or not)
//   FRAME release          the pointer goes up where it is
//   FRAME space down|up    the space bar, the desktop's one touch, where the pointer is
//   FRAME text "TEXT"      typed text for the focused input field (JSON string escapes)
//   FRAME key NAME         return, backspace, delete, escape, left, right, home, end or tab
//   FRAME print            "screen scene NAME; texts …" on standard output: what the screen shows
//   FRAME quit             the game ends there, as a closed window ends it, once the requests it
//                          has sent are answered (30 s at most)
//   [FRAME] wait scene NAME [timeout SECONDS]        until that scene is the active one
//   [FRAME] wait object "NAME" [timeout SECONDS]     until an object of that name is active
//   [FRAME] wait text "TEXT" [timeout SECONDS]       until a visible text contains TEXT
//   [FRAME] wait no object|text ... [timeout SECONDS]  until there is no such object or text
//   [FRAME] tap "LABEL" [timeout SECONDS]            a press and release at the centre of the
//                                                    control labelled LABEL, once it shows
//   [FRAME] tap object "NAME" [timeout SECONDS]      the same for the control on object NAME
//                                                    ("Parent/NAME" for one of several)
//
// FRAME is the frame the step acts in, counted from 1 (the first frame), or +N: N frames after
// the previous step. Steps go in frame order. A wait or a tap starts looking at its frame (+0
// when left out) and ends in the frame it is met; the steps after it count from that frame, so
// they take +N frames only. A wait not met within its timeout (30 s unless given) stops the run.
// A point is in canvas units of the 1080 × 1920 reference with the origin at the lower-left
// corner, placed on the screen as an interface canvas places it (so (540, 960) is always the
// centre); with "px" it is in screen pixels, also from the lower-left corner.
struct ScriptStep {
    enum class Action {
        Press,
        Move,
        Release,
        SpaceDown,
        SpaceUp,
        Text,
        Key,
        Print,
        Quit,
        // the steps that wait for the screen: these last
        WaitScene,
        WaitObject,
        WaitText,
        Tap,
        TapObject
    };

    static constexpr double defaultTimeoutSeconds = 30;

    int line = 0; // in the file, for messages
    // The frame it acts in, counted from the frame the last wait before it was met (from the
    // start of the run before the first wait): 1 is the next frame.
    uint64_t frame = 1;
    Action action = Action::Press;
    Vec2 point;            // press and move
    bool inPixels = false; // the point is in screen pixels, not canvas units
    std::string text;      // text; the scene, object or text waited for; the label or object tapped
    Key key = Key::Other;  // key
    double timeoutSeconds = defaultTimeoutSeconds; // waits and taps
    bool absent = false;                           // a wait for an object or a text to be gone

    // A step that waits for the screen (a wait or a tap).
    bool waits() const { return action >= Action::WaitScene; }
};

// Reads a script's text; nullopt with `error` set to "SOURCE:LINE: expected …, got …".
std::optional<std::vector<ScriptStep>> parseInputScript(std::string_view text, const std::string& source,
                                                        std::string& error);
// Reads a script file (errors as parseInputScript, or why the file cannot be read).
std::optional<std::vector<ScriptStep>> readInputScript(const std::filesystem::path& file, std::string& error);

// Where a point in canvas units lands on a screen of `screenPixels`.
Vec2 canvasPointToScreen(Vec2 units, Vec2 screenPixels);
// Queues the timed steps into the engine's input script, points placed for a screen of
// `screenPixels`, each at `fromFrame` + its frame (the frame after `fromFrame` at the earliest).
// Waits, taps and quits are the script player's (ScriptPlayer.h) and are left out.
void scheduleInputScript(const std::vector<ScriptStep>& steps, InputScript& script, Vec2 screenPixels,
                         uint64_t fromFrame = 0);

} // namespace updraft
