#pragma once

#include "platform/core/Math.h"
#include "support/EngineHarness.h"

#include <string>

namespace updraft {
class Component;
class GameObject;
class Selectable;
} // namespace updraft

namespace updraft::test {

// The centre of an interface element on the screen (pixels, lower-left origin).
Vec2 centreOf(const Component& element);
Vec2 centreOf(const GameObject& element);
// The control that the interface's own hit test gives a press at the element's centre.
Selectable* controlAt(const GameObject& element);
// Taps the element's centre as a finger would and steps the frames that deliver the tap.
void tapOn(EngineHarness& h, const GameObject& element);
void tapOn(EngineHarness& h, const Component& element);
// The object at a path of names below `root` ("Panel/Card/Stay"); throws when there is none.
GameObject& childAt(const GameObject& root, const std::string& path);

} // namespace updraft::test
