#pragma once

#include "WheelContent.h"

namespace updraft {

class Transform;
class WheelManager;

// Builds the daily wheel's panel under `parent` (a full-screen element of a canvas), inactive:
// whoever opens it activates it, which draws the prize, and gives its exit button an action
// (WheelManager::exitButton's Button). Prize k (counted from 1) sits clockwise from the top so
// that it faces the pointer once the wheel has turned prizeSize * (k - 1) degrees past whole
// rounds, where the spin stops on it.
WheelManager& buildWheelOfFortune(Transform& parent, const WheelContent& content);
// The same with the game's own prizes; a faulty data/wheel.json is logged and leaves a wheel
// without prizes, which only offers its exit.
WheelManager& buildWheelOfFortune(Transform& parent);

} // namespace updraft
