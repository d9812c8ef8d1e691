/*
 * Runs coroutines as frame-based routines. The scheduler owns a RoutineState for each one; its
 * root is the outermost coroutine and its current the innermost one, where the next resume
 * continues. Awaiting a wait records in the state what must happen first, and awaiting another
 * routine passes control straight to the child and back when it ends. Each phase walks the states,
 * resumes those that are due and then sweeps out the stopped and finished ones. Stopping merely
 * sets a flag, so coroutine frames are destroyed in sweep or clear, not while they run.
 */
#include "Routine.h"

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/RoutineScheduler.h"
#include "platform/core/Time.h"

#include <algorithm>
#include <array>
#include <utility>

namespace updraft {

namespace {
// Clocks are sums of frame deltas: a wait of exactly n frames must not miss its frame by
// a rounding error.
constexpr double timeTolerance = 1e-6;

// Free blocks by size, in steps of 64 bytes up to 4 KB (larger frames go to the heap each
// time); a free block holds the link to the next one. Per thread, as routines are.
class FreeBlocks {
public:
    static constexpr std::size_t step = 64;
    static constexpr std::size_t kinds = 64;

    ~FreeBlocks() {
        for (void*& head : heads)
            while (head) ::operator delete(std::exchange(head, *static_cast<void**>(head)));
    }
    // Rounds up: 65 bytes give kind 2, a 128-byte block. 4032 bytes give kind 63, the last one
    // kept in a list; 4033 give 64 and go to the heap.
    static std::size_t kindOf(std::size_t bytes) { return (bytes + step - 1) / step; }
    void* take(std::size_t kind) {
        void* block = heads[kind];
        if (!block) return ::operator new(kind* step);
        heads[kind] = *static_cast<void**>(block);
        return block;
    }
    // The link overwrites the block's first bytes, so nothing may use its contents any more.
    void give(void* block, std::size_t kind) noexcept {
        *static_cast<void**>(block) = heads[kind];
        heads[kind] = block;
    }

private:
    std::array<void*, kinds> heads{};
};

thread_local FreeBlocks freeBlocks;
} // namespace

void* RoutineMemory::allocate(std::size_t bytes) {
    std::size_t kind = FreeBlocks::kindOf(bytes);
    return kind < FreeBlocks::kinds ? freeBlocks.take(kind) : ::operator new(bytes);
}

// The size must be the one given to allocate, since it alone decides which list, or the heap, gets
// the block back.
void RoutineMemory::release(void* block, std::size_t bytes) noexcept {
    std::size_t kind = FreeBlocks::kindOf(bytes);
    if (kind < FreeBlocks::kinds)
        freeBlocks.give(block, kind);
    else
        ::operator delete(block);
}

coro::coroutine_handle<>
Routine::promise_type::FinalAwaiter::await_suspend(coro::coroutine_handle<promise_type> h) noexcept {
    promise_type& p = h.promise();
    if (p.continuation) {
        // The parent becomes current before it runs on, so a later resume does not touch the
        // finished child. A root has no continuation and hands control back to whoever resumed it.
        if (p.state) p.state->current = p.continuation;
        return p.continuation;
    }
    return coro::noop_coroutine();
}

coro::coroutine_handle<> Routine::SubAwaiter::await_suspend(Handle parent) noexcept {
    RoutineState* state = parent.promise().state;
    // The child shares the parent's state, so a wait at any depth is recorded where the scheduler
    // looks. It starts at once, within the same resume.
    child.promise().state = state;
    child.promise().continuation = parent;
    if (state) state->current = child;
    return child;
}

void Routine::SubAwaiter::await_resume() const {
    // Carries a child's exception into the parent, which may catch it; otherwise it can travel up
    // to the root, where resume logs it.
    if (child && child.promise().error) std::rethrow_exception(child.promise().error);
}

void WaitAwaiter::await_suspend(Routine::Handle h) {
    RoutineState* state = h.promise().state;
    if (!state) return; // a bare coroutine nobody schedules: it simply stays suspended
    state->current = h;
    state->wait = kind;
    const uint64_t frame = Time::frameCount();
    // Even a wait of zero seconds lasts until the next frame.
    state->notBeforeFrame = frame + 1;
    switch (kind) {
    case WaitKind::GameTime: state->until = Time::time() + seconds; break;
    case WaitKind::RealTime: state->until = Time::realtimeSinceStartup() + seconds; break;
    case WaitKind::EndOfFrame:
        // Asked for before the end-of-frame phase, the wait can end in this very frame. Inside
        // that phase it must last until the next frame, or a routine just appended to the list
        // would be resumed again in the same walk.
        if (!Engine::current().routines().inEndOfFramePhase()) state->notBeforeFrame = frame;
        break;
    case WaitKind::Condition: state->condition = std::move(condition); break;
    case WaitKind::NextFrame:
    case WaitKind::None: break;
    }
}

RoutineScheduler::~RoutineScheduler() { clear(); }

RoutineHandle RoutineScheduler::start(Component& owner, Routine routine, std::string_view name) {
    if (!routine.valid()) return {};
    auto state = std::make_unique<RoutineState>();
    state->id = nextId++;
    state->owner = &owner;
    state->name = name;
    state->root = routine.release();
    state->root.promise().state = state.get();
    state->current = state->root;
    RoutineState& s = *state;
    // Stored before the first resume, because the routine may start or stop others at once. The
    // state lives on the heap, so s stays valid when the vector grows.
    states.push_back(std::move(state));
    owner.routineCount++;
    // Runs the routine up to its first wait before start returns; one that finishes straight away
    // yields an empty handle.
    resume(s);
    if (s.root.done() || s.stopped) return s.root.done() ? RoutineHandle{} : RoutineHandle{s.id};
    return RoutineHandle{s.id};
}

// A routine may stop itself this way: its code runs on to its next suspension and is not resumed
// after that.
void RoutineScheduler::stop(RoutineHandle handle) {
    for (auto& s : states)
        if (s->id == handle.id) s->stopped = true;
}

void RoutineScheduler::stopNamed(const Component& owner, std::string_view name) {
    // The count includes stopped routines not yet swept; zero proves there is nothing to search
    // for.
    if (owner.routineCount == 0) return;
    for (auto& s : states)
        if (s->owner == &owner && s->name == name) s->stopped = true;
}

void RoutineScheduler::stopAll(const Component& owner) {
    if (owner.routineCount == 0) return;
    for (auto& s : states)
        if (s->owner == &owner) s->stopped = true;
}

bool RoutineScheduler::isRunning(RoutineHandle handle) const {
    return std::any_of(states.begin(), states.end(),
                       [&](const auto& s) { return s->id == handle.id && !s->stopped && !s->root.done(); });
}

bool RoutineScheduler::isRunningNamed(const Component& owner, std::string_view name) const {
    if (owner.routineCount == 0) return false;
    return std::any_of(states.begin(), states.end(), [&](const auto& s) {
        return s->owner == &owner && s->name == name && !s->stopped && !s->root.done();
    });
}

size_t RoutineScheduler::runningCount() const {
    return static_cast<size_t>(
        std::count_if(states.begin(), states.end(), [](const auto& s) { return !s->stopped && !s->root.done(); }));
}

bool RoutineScheduler::isDue(const RoutineState& s, bool endOfFrame) const {
    if (s.stopped || s.running || s.root.done()) return false;
    if (Time::frameCount() < s.notBeforeFrame) return false;
    switch (s.wait) {
    case WaitKind::EndOfFrame: return endOfFrame;
    case WaitKind::NextFrame: return !endOfFrame;
    // A 0.5 s wait begun at 2.0 is due from 2.499999 on.
    case WaitKind::GameTime: return !endOfFrame && Time::time() >= s.until - timeTolerance;
    case WaitKind::RealTime: return !endOfFrame && Time::realtimeSinceStartup() >= s.until - timeTolerance;
    case WaitKind::Condition: return !endOfFrame && s.condition && s.condition();
    case WaitKind::None: return false;
    }
    return false;
}

void RoutineScheduler::resume(RoutineState& s) {
    s.running = true;
    // Cleared first, because the code about to run sets the next wait itself. A routine suspended
    // without one stays at None and is never due.
    s.wait = WaitKind::None;
    s.current.resume();
    s.running = false;
    if (s.root.done() && s.root.promise().error) {
        std::string what = "unknown error";
        try {
            std::rethrow_exception(s.root.promise().error);
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {
        }
        logLine("routine \"" + s.name + "\" of " + s.owner->typeName() + " on \"" + s.owner->gameObject().name() +
                "\" failed: " + what);
        // The failure ends this routine alone; its root is done, so the next sweep removes it.
        s.root.promise().error = nullptr;
    }
}

void RoutineScheduler::resumePhase(bool endOfFrame) {
    endOfFramePhase = endOfFrame;
    // Routines started during the phase are appended and wait for a later frame anyway.
    for (size_t i = 0; i < states.size(); ++i) {
        // Fetched by index, since a resumed routine may start another and make the vector
        // reallocate.
        RoutineState& s = *states[i];
        if (isDue(s, endOfFrame)) resume(s);
    }
    endOfFramePhase = false;
    // Left until the walk is over, so that removals do not shift the indices.
    sweep();
}

void RoutineScheduler::resumeFramePhase() { resumePhase(false); }
void RoutineScheduler::resumeEndOfFramePhase() { resumePhase(true); }

void RoutineScheduler::sweep() {
    auto finished = [](const std::unique_ptr<RoutineState>& s) {
        return !s->running && (s->stopped || s->root.done());
    };
    // A routine's frame may end others as it goes; they are swept next time.
    if (sweeping || std::none_of(states.begin(), states.end(), finished)) return;
    // Destroying a frame runs the destructors of its locals, which may call back into the
    // scheduler; the flag turns a nested sweep away.
    sweeping = true;
    // The living keep their order; the dead move to a list kept from sweep to sweep.
    size_t kept = 0;
    for (size_t i = 0; i < states.size(); ++i) {
        // With A alive, B dead and C alive, A stays put, B goes to dead and C moves from index 2
        // to 1, leaving kept at 2. The index test avoids moving an entry onto itself.
        if (finished(states[i]))
            dead.push_back(std::move(states[i]));
        else if (kept++ != i)
            states[kept - 1] = std::move(states[i]);
    }
    // Shortened before any frame is destroyed, so code run by those destructors finds a list
    // without empty entries.
    states.resize(kept);
    for (auto& s : dead) {
        s->owner->routineCount--;
        s->root.destroy();
    }
    dead.clear();
    sweeping = false;
}

// Ends every routine, whether finished or not. The owners' counts are still written here, so the
// components must be alive at this point.
void RoutineScheduler::clear() {
    for (auto& s : states) {
        s->owner->routineCount--;
        if (s->root) s->root.destroy();
    }
    states.clear();
}

} // namespace updraft
