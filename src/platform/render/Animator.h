#pragma once

#include "platform/core/Component.h"
#include "platform/render/AnimationClip.h"

#include <string>
#include <string_view>
#include <vector>

namespace updraft {

// Plays keyframed clips on its object and its children as a small state machine: each state
// plays one clip, and a transition moves to another state when its named trigger is set
// ("Activate", "Play", "Start", "Stop"). A trigger stays set until a transition uses it or it
// is reset, so a trigger set while no transition wants it waits for one. A state whose clip
// has ended without looping stays on the clip's last frame, or moves on by its exit
// transition (a transition with an empty trigger). Advanced in update, by game time unless
// told to use real time (menu animations run while the game is frozen).
class Animator : public Component {
public:
    // A state with its clip; the first one added is the one the animator starts in.
    Animator& addState(std::string name, AnimationClip clip);
    // From `from` ("" for any state) to `to` when `trigger` is set ("" for: when the clip ends).
    Animator& addTransition(std::string from, std::string trigger, std::string to);

    void setTrigger(std::string_view name);
    void resetTrigger(std::string_view name);
    bool isTriggerSet(std::string_view name) const;
    // Jumps to a state and plays it from the start.
    void play(std::string_view state);

    const std::string& currentState() const;
    // Seconds into the current state's clip.
    float stateTime() const { return elapsed; }
    // The current clip has not reached its end (looping clips never do).
    bool isPlaying() const;
    bool useRealTime = false;
    // Times faster than its clips' own timing.
    float speed = 1;

    void start() override;
    void update() override;

private:
    struct State {
        std::string name;
        AnimationClip clip;
    };
    struct Transition {
        std::string from, trigger, to;
    };
    void enter(size_t state);
    void applyTransitions();

    std::vector<State> states;
    std::vector<Transition> transitions;
    std::vector<std::string> triggers;
    size_t current = 0;
    float elapsed = 0;
    bool entered = false;
};

} // namespace updraft
