#include "Animator.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

#include <algorithm>
#include <cmath>

namespace updraft {
namespace {

const std::string noState;

} // namespace

Animator& Animator::addState(std::string name, AnimationClip clip) {
    states.push_back({std::move(name), std::move(clip)});
    return *this;
}

Animator& Animator::addTransition(std::string from, std::string trigger, std::string to) {
    transitions.push_back({std::move(from), std::move(trigger), std::move(to)});
    return *this;
}

// The set triggers are a handful of short names in a list that keeps its room: a trigger set
// and used every frame (the gem counter's, while the burner is held) allocates nothing.
void Animator::setTrigger(std::string_view name) {
    if (!isTriggerSet(name)) triggers.emplace_back(name);
}

void Animator::resetTrigger(std::string_view name) {
    if (auto it = std::find(triggers.begin(), triggers.end(), name); it != triggers.end()) triggers.erase(it);
}

bool Animator::isTriggerSet(std::string_view name) const {
    return std::find(triggers.begin(), triggers.end(), name) != triggers.end();
}

void Animator::play(std::string_view state) {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == state) return enter(i);
    logLine("Animator on \"" + gameObject().name() + "\": no state \"" + std::string(state) + "\"");
}

const std::string& Animator::currentState() const { return states.empty() ? noState : states[current].name; }

bool Animator::isPlaying() const {
    if (states.empty()) return false;
    const AnimationClip& clip = states[current].clip;
    return clip.loop || elapsed < clip.length();
}

void Animator::enter(size_t state) {
    current = state;
    elapsed = 0;
    entered = true;
    states[current].clip.sample(gameObject(), 0);
}

void Animator::start() {
    if (!entered && !states.empty()) enter(0);
}

void Animator::applyTransitions() {
    // At most one transition a frame, the first in the order they were added.
    for (const Transition& t : transitions) {
        if (!t.from.empty() && t.from != currentState()) continue;
        if (t.trigger.empty() ? isPlaying() : !isTriggerSet(t.trigger)) continue;
        if (!t.trigger.empty()) resetTrigger(t.trigger);
        play(t.to);
        return;
    }
}

void Animator::update() {
    if (states.empty()) return;
    applyTransitions();
    float dt = static_cast<float>(useRealTime ? Time::unscaledDeltaTime() : Time::deltaTime()) * speed;
    const AnimationClip& clip = states[current].clip;
    float length = clip.length();
    elapsed += dt;
    float at = elapsed;
    if (clip.loop && length > 0) at = std::fmod(elapsed, length);
    clip.sample(gameObject(), std::min(at, length));
}

} // namespace updraft
