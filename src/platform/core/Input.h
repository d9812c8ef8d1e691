#pragma once

#include "platform/core/Math.h"

#include <cstdint>
#include <string>
#include <vector>

namespace updraft {

enum class Key { Space, Return, Backspace, Delete, Escape, Left, Right, Home, End, Tab, Other };

// Where pointer input comes from. The mouse's left button, the first touch and the space bar
// all act as the one primary pointer: it is held while any of them is held.
enum class PointerSource : uint8_t { Mouse = 1, Touch = 2, SpaceBar = 4, Script = 8 };

// One raw input event, in the order the platform reported it. Positions are screen pixels
// with the origin at the lower-left corner.
struct InputEvent {
    enum class Type { PointerDown, PointerUp, PointerMove, Wheel, Text, KeyDown };
    Type type;
    PointerSource source = PointerSource::Mouse;
    Vec2 position;
    float wheel = 0;
    Key key = Key::Other;
    std::string text;
};

// The primary pointer as the frame sees it: what went down or up since the last frame and
// what is held. Read anywhere on the main thread through the static accessors.
//
// While an overlay has taken the pointer (a full-screen ad over the game), a press that begins
// is the overlay's alone: pointerDown/Held/Up never report it, so the game under the overlay
// gets no touch; the interface system still routes it (interfacePointer*). A press that began
// before the pointer was taken stays the game's until it is released.
class Input {
public:
    static bool pointerDown() { return state().down && !state().pressTaken; } // went down this frame
    static bool pointerHeld() { return state().held && !state().pressTaken; } // held this frame
    static bool pointerUp() { return state().up && !state().pressTaken; }     // went up this frame
    // The same, counting presses an overlay has taken: read by the interface system only.
    static bool interfacePointerDown() { return state().down; }
    static bool interfacePointerHeld() { return state().held; }
    static bool interfacePointerUp() { return state().up; }
    // Presses that begin from the next frame on are the overlay's (true) or the game's (false).
    static void setPointerTaken(bool taken) { state().pointerTaken = taken; }
    static bool isPointerTaken() { return state().pointerTaken; }
    static Vec2 pointerPosition() { return state().position; }
    static float wheelDelta() { return state().wheel; } // lines scrolled this frame, up > 0
    static const std::string& typedText() { return state().text; }
    // This frame's typed text and key presses in the order they came (a text field applies them
    // so: a phone's keyboard can send a deletion and the next letter in one frame).
    static const std::vector<InputEvent>& typing() { return state().typing; }
    static bool keyDown(Key key);
    static Vec2 screenSize() { return state().screen; }

    // The platform (or a script) reports events; they take effect at the next frame's start.
    static void push(InputEvent event);
    // Where the pointer will be once the queued events are applied.
    static Vec2 queuedPointerPosition();
    static void setScreenSize(Vec2 pixels) { state().screen = pixels; }
    // Applies queued events for a new frame. A press and a release queued for one frame are
    // spread over two frames, so that no tap is lost.
    static void beginFrame();
    static void reset();

private:
    struct State {
        bool down = false, held = false, up = false;
        bool pointerTaken = false; // presses that begin now go to an overlay
        bool pressTaken = false;   // the current (or last) press went to an overlay
        uint8_t heldSources = 0;
        Vec2 position;
        Vec2 screen{540, 960};
        float wheel = 0;
        std::string text;
        std::vector<Key> keys;
        std::vector<InputEvent> typing;
        std::vector<InputEvent> queue;
    };
    static State& state();
};

// Scripted pointer input for tests, tools and the bot: actions at a frame number or at a
// moment of real time, fed to Input at the start of the frame they are due.
class InputScript {
public:
    void pressAtFrame(uint64_t frame, Vec2 position = {270, 480});
    void releaseAtFrame(uint64_t frame);
    void moveAtFrame(uint64_t frame, Vec2 position);
    // Any event (a key, typed text, the space bar) at a frame.
    void eventAtFrame(uint64_t frame, InputEvent event);
    void pressAtTime(double realSeconds, Vec2 position = {270, 480});
    void releaseAtTime(double realSeconds);
    // Presses now (taking effect at the next frame) and releases after `frames` frames.
    void tap(uint64_t currentFrame, Vec2 position = {270, 480}, uint64_t frames = 1);
    bool empty() const { return actions.empty(); }
    void clear() { actions.clear(); }

    // Pushes the events due by this frame and real time into Input. Called by the engine.
    void feed(uint64_t frame, double realSeconds);

private:
    struct Action {
        bool byFrame;
        uint64_t frame;
        double seconds;
        InputEvent event;
    };
    std::vector<Action> actions;
};

} // namespace updraft
