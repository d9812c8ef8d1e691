#pragma once

#include "platform/core/Coroutine.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <utility>

namespace updraft {

class Component;
struct RoutineState;

// Memory for routine frames and states: blocks freed when a routine ends are kept by size and
// handed out again, so that a game starting the same routines over and over (a trail fading
// at every release) allocates nothing once it has run them once.
namespace RoutineMemory {
void* allocate(std::size_t bytes);
void release(void* block, std::size_t bytes) noexcept;
} // namespace RoutineMemory

// A routine: a C++20 coroutine owned by a component and resumed by the frame loop.
//
//   Routine GameManager::reveal() {
//       co_await waitRealtime(0.075); // the flash
//       flickerPanel->setActive(false);
//   }
//   startRoutine(reveal(), "Reveal");
//
// A routine runs at once up to its first wait. Waits resume in the routine phase of a later
// frame (after every update), except endOfFrame(), which resumes after rendering of the same
// frame. A routine may co_await another Routine to run it to its end as a sub-step.
// It stops for good when stopped by handle or name, when its component is destroyed, or when
// the component's object is deactivated. An exception thrown inside ends that routine only
// and is logged with its owner's names.
class [[nodiscard]] Routine {
public:
    struct promise_type {
        RoutineState* state = nullptr;         // shared by a routine and the routines it awaits
        coro::coroutine_handle<> continuation; // the routine awaiting this one, if any
        std::exception_ptr error;

        Routine get_return_object() { return Routine(coro::coroutine_handle<promise_type>::from_promise(*this)); }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            coro::coroutine_handle<> await_suspend(coro::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
        static void* operator new(std::size_t bytes) { return RoutineMemory::allocate(bytes); }
        static void operator delete(void* frame, std::size_t bytes) noexcept { RoutineMemory::release(frame, bytes); }
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle(h) {}
    Routine(Routine&& other) noexcept : handle(std::exchange(other.handle, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            reset();
            handle = std::exchange(other.handle, {});
        }
        return *this;
    }
    ~Routine() { reset(); }

    bool valid() const { return static_cast<bool>(handle); }
    Handle release() { return std::exchange(handle, {}); }

    // Awaiting a routine runs it inside the awaiting one, under the same owner.
    struct SubAwaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        coro::coroutine_handle<> await_suspend(Handle parent) noexcept;
        void await_resume() const;
    };
    SubAwaiter operator co_await() && { return SubAwaiter{handle}; }

private:
    void reset() {
        if (handle) handle.destroy();
        handle = {};
    }
    Handle handle;
};

// Identifies a started routine; stays valid to compare and to stop after the routine ended.
struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

enum class WaitKind { None, NextFrame, GameTime, RealTime, EndOfFrame, Condition };

// What a suspended routine waits for. Filled by the awaiters below.
struct RoutineState {
    uint64_t id = 0;
    Component* owner = nullptr;
    std::string name;
    Routine::Handle root;
    coro::coroutine_handle<> current; // the innermost suspended coroutine, resumed next
    WaitKind wait = WaitKind::None;
    double until = 0;            // game or real seconds for timed waits
    uint64_t notBeforeFrame = 0; // never resumed in the frame that suspended it
    std::function<bool()> condition;
    bool stopped = false;
    bool running = false;

    static void* operator new(std::size_t bytes) { return RoutineMemory::allocate(bytes); }
    static void operator delete(void* state, std::size_t bytes) noexcept { RoutineMemory::release(state, bytes); }
};

struct WaitAwaiter {
    WaitKind kind;
    double seconds = 0;
    std::function<bool()> condition;

    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};

// Waits `seconds` of game time: stands still while the time scale is 0.
inline WaitAwaiter waitSeconds(double seconds) { return {WaitKind::GameTime, seconds, {}}; }
// Waits `seconds` of real time, whatever the time scale. A wait of 0 still waits a frame.
inline WaitAwaiter waitRealtime(double seconds) { return {WaitKind::RealTime, seconds, {}}; }
// Resumes in the routine phase of the next frame.
inline WaitAwaiter nextFrame() { return {WaitKind::NextFrame, 0, {}}; }
// Resumes after this frame has been rendered (or the next frame's, when already past that).
inline WaitAwaiter endOfFrame() { return {WaitKind::EndOfFrame, 0, {}}; }
// Resumes in the first routine phase, from the next frame on, in which the condition holds.
inline WaitAwaiter waitUntil(std::function<bool()> condition) { return {WaitKind::Condition, 0, std::move(condition)}; }

} // namespace updraft
