#pragma once

#include "platform/core/Component.h"

#include <functional>

namespace updraft {

class Animator;
class Button;
class Text;

// The tutorial scene's fixed lesson, in game time from the scene's start: at 0.31 s the hold
// animation and the two targets, at 4 s the release animation, at 8 s the continue button.
class TutorialManager : public Component {
public:
    static constexpr double holdAtSeconds = 0.31;
    static constexpr double releaseAtSeconds = 4;
    static constexpr double continueAtSeconds = 8;

    // Scene values.
    Animator* upAnimator = nullptr;
    Animator* downAnimator = nullptr;
    Animator* target1Animator = nullptr;
    Animator* target2Animator = nullptr;
    Text* text = nullptr;
    Button* next = nullptr;

    void start() override;

    // Waits `seconds` of game time, then runs `action`.
    Routine timer(double seconds, std::function<void()> action);
    // Bound to `next`: on into the game scene.
    void mainScene();

private:
    void showHold();
    void showRelease();
    void showContinue();
};

} // namespace updraft
