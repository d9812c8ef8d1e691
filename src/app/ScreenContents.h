#pragma once

#include "platform/core/Math.h"

#include <string>
#include <string_view>
#include <vector>

namespace updraft {

class Selectable;

// What the player sees now, read off the running game: the scene, the texts on the screen and
// the controls they label. Scripted runs wait on these (ScriptPlayer.h).
namespace screen {

// The plain strings (markup removed) of every text the screen shows: interface texts in an
// active canvas, not faded out, with their centre on the screen and inside their masks, and
// the world texts a camera shows.
std::vector<std::string> visibleTexts();
// Does a visible text contain `part`?
bool showsText(std::string_view part);

// The control labelled `label` (one of its visible texts reads exactly that) that a press at
// its centre reaches; null, with `problem` saying why, when the screen has none.
struct LabelledControl {
    Selectable* control = nullptr;
    Vec2 centre; // screen pixels from the lower-left corner
    std::string problem;
};
LabelledControl findLabelledControl(std::string_view label);
// The same for the control on an active object of that name (a button that is only a picture),
// or of that path of names ("Music/Switch": the Switch whose parent is Music).
LabelledControl findNamedControl(std::string_view objectName);

// One line for a message: "scene Game3; texts \"BEST\", \"12\"".
std::string describe();

} // namespace screen
} // namespace updraft
