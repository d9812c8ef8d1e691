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
//
// FRAME is the frame the step acts in, counted from 1 (the first frame), or +N: N frames after
// the previous step. Steps go in frame order. A point is in canvas units of the 1080 × 1920
// reference with the origin at the lower-left corner, placed on the screen as an interface
// canvas places it (so (540, 960) is always the centre); with "px" it is in screen pixels,
// also from the lower-left corner.
struct ScriptStep {
    enum class Action { Press, Move, Release, SpaceDown, SpaceUp, Text, Key };

    int line = 0; // in the file, for messages
    uint64_t frame = 1;
    Action action = Action::Press;
    Vec2 point;            // press and move
    bool inPixels = false; // the point is in screen pixels, not canvas units
    std::string text;      // text
    Key key = Key::Other;  // key
};

// Reads a script's text; nullopt with `error` set to "SOURCE:LINE: expected …, got …".
std::optional<std::vector<ScriptStep>> parseInputScript(std::string_view text, const std::string& source,
                                                        std::string& error);
// Reads a script file (errors as parseInputScript, or why the file cannot be read).
std::optional<std::vector<ScriptStep>> readInputScript(const std::filesystem::path& file, std::string& error);

// Where a point in canvas units lands on a screen of `screenPixels`.
Vec2 canvasPointToScreen(Vec2 units, Vec2 screenPixels);
// Queues every step into the engine's input script, points placed for a screen of `screenPixels`.
void scheduleInputScript(const std::vector<ScriptStep>& steps, InputScript& script, Vec2 screenPixels);

} // namespace updraft
