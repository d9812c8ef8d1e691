/*
 * Turns queued raw events into one consistent picture per frame. Pushing only queues an event;
 * beginFrame clears the one-frame values and applies the queue in order, while held sources and
 * the pointer position carry over. All accessors share one static state. InputScript keeps its own
 * list, and feed moves due actions into that queue, so it must run before beginFrame for them to
 * count in the same frame.
 */
#include "Input.h"

#include <algorithm>

namespace updraft {

Input::State& Input::state() {
    static State s;
    return s;
}

bool Input::keyDown(Key key) {
    auto& keys = state().keys;
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

void Input::push(InputEvent event) { state().queue.push_back(std::move(event)); }

// Searches from the newest event back, skipping the kinds that beginFrame takes no position from;
// with none queued, the current position stands.
Vec2 Input::queuedPointerPosition() {
    const State& s = state();
    for (auto it = s.queue.rbegin(); it != s.queue.rend(); ++it)
        if (it->type != InputEvent::Type::Wheel && it->type != InputEvent::Type::Text &&
            it->type != InputEvent::Type::KeyDown && it->source != PointerSource::SpaceBar)
            return it->position;
    return s.position;
}

void Input::beginFrame() {
    State& s = state();
    s.down = s.up = false;
    s.wheel = 0;
    s.text.clear();
    s.keys.clear();
    s.typing.clear();
    // A vector consumed from the front and cut once: its room is kept for the next frames.
    size_t used = 0;
    // Stopping early leaves the blocking event and everything behind it queued, so later moves and
    // text keep their order relative to it.
    for (; used < s.queue.size(); ++used) {
        InputEvent& e = s.queue[used];
        auto bit = static_cast<uint8_t>(e.source);
        if (e.type == InputEvent::Type::PointerDown || e.type == InputEvent::Type::PointerUp) {
            bool pressing = e.type == InputEvent::Type::PointerDown;
            // One bit per source. With the mouse (1) held, a touch (2) gives 3 and no new press;
            // releasing the mouse leaves 2, and only releasing the touch reaches 0 and counts as
            // up.
            uint8_t next = pressing ? (s.heldSources | bit) : (s.heldSources & ~bit);
            bool heldAfter = next != 0;
            // A second edge of the primary pointer in one frame waits for the next frame.
            if (heldAfter != s.held && (s.down || s.up)) break;
            s.heldSources = next;
            // The overlay's claim is copied only when a press begins, so changing it mid-press
            // does not alter who sees the release.
            if (heldAfter && !s.held) {
                s.down = true;
                s.pressTaken = s.pointerTaken;
            }
            if (!heldAfter && s.held) s.up = true;
            s.held = heldAfter;
            if (e.source != PointerSource::SpaceBar) s.position = e.position;
        } else if (e.type == InputEvent::Type::PointerMove) {
            s.position = e.position;
        } else if (e.type == InputEvent::Type::Wheel) {
            s.wheel += e.wheel;
        } else if (e.type == InputEvent::Type::Text) {
            s.text += e.text;
            s.typing.push_back(e);
        } else if (e.type == InputEvent::Type::KeyDown) {
            s.keys.push_back(e.key);
            s.typing.push_back(e);
        }
    }
    s.queue.erase(s.queue.begin(), s.queue.begin() + static_cast<std::ptrdiff_t>(used));
}

// Drops queued events, held sources and the overlay's claim too; only the screen size survives.
void Input::reset() {
    State& s = state();
    Vec2 screen = s.screen;
    s = State{};
    s.screen = screen;
}

void InputScript::pressAtFrame(uint64_t frame, Vec2 position) {
    actions.push_back({true, frame, 0, {InputEvent::Type::PointerDown, PointerSource::Script, position}});
}

void InputScript::releaseAtFrame(uint64_t frame) {
    actions.push_back({true, frame, 0, {InputEvent::Type::PointerUp, PointerSource::Script, {}}});
}

void InputScript::moveAtFrame(uint64_t frame, Vec2 position) {
    actions.push_back({true, frame, 0, {InputEvent::Type::PointerMove, PointerSource::Script, position}});
}

void InputScript::eventAtFrame(uint64_t frame, InputEvent event) {
    actions.push_back({true, frame, 0, std::move(event)});
}

void InputScript::pressAtTime(double realSeconds, Vec2 position) {
    actions.push_back({false, 0, realSeconds, {InputEvent::Type::PointerDown, PointerSource::Script, position}});
}

void InputScript::releaseAtTime(double realSeconds) {
    actions.push_back({false, 0, realSeconds, {InputEvent::Type::PointerUp, PointerSource::Script, {}}});
}

// The release is at least one frame after the press: at frame 10 with 0 frames, press at 11 and
// release at 12.
void InputScript::tap(uint64_t currentFrame, Vec2 position, uint64_t frames) {
    pressAtFrame(currentFrame + 1, position);
    releaseAtFrame(currentFrame + 1 + std::max<uint64_t>(frames, 1));
}

void InputScript::feed(uint64_t frame, double realSeconds) {
    // Overdue actions count as due, so a skipped frame number loses nothing; the small tolerance
    // absorbs rounding in summed time.
    if (actions.empty()) return;
    // Keep the order in which actions were scripted among those due together.
    auto due = [&](const Action& a) { return a.byFrame ? a.frame <= frame : a.seconds <= realSeconds + 1e-9; };
    // Pushing one by one lets a release see a move queued just before it and take that move's
    // position.
    for (auto& a : actions)
        if (due(a)) {
            // The up position of a script release is wherever the pointer is.
            if (a.event.type == InputEvent::Type::PointerUp) a.event.position = Input::queuedPointerPosition();
            Input::push(a.event);
        }
    // The same test with unchanged frame and time removes exactly the actions just pushed, so each
    // is fed once.
    std::erase_if(actions, due);
}

} // namespace updraft
