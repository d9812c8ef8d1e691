/*
 * Replaces the global new and delete operators to count heap allocations, then requires that a
 * warmed-up engine makes none over 120 frames. A thousand moving objects and ten looping routines
 * provide the load. Counting is switched on after the warm-up and off before the result is
 * checked.
 */
#include "support/EngineHarness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

// GCC cannot see that these replacements pair malloc with free.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

// Counts heap allocations made on this thread while counting is on.
namespace {
// Thread-local, so allocations on other threads neither disturb the count nor race on it.
thread_local bool counting = false;
thread_local long allocations = 0;
} // namespace

void* operator new(std::size_t size) {
    if (counting) ++allocations;
    // malloc(0) may return null, but operator new must return a valid pointer for size 0, so at
    // least one byte is asked for.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// Forwards to the scalar form, so an array allocation is counted once.
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (counting) ++allocations;
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
// Memory now comes from malloc, so the delete forms have to release it with free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

using namespace updraft;
using updraft::test::EngineHarness;

namespace {

struct Mover : Component {
    float speed = 1;
    void update() override {
        Vec3 p = transform().localPosition();
        p.x += speed * static_cast<float>(Time::deltaTime());
        if (p.x > 10) p.x = -10;
        transform().setLocalPosition(p);
    }
    void fixedUpdate() override { speed = -speed * 1.0f; }
};

struct Waiter : Component {
    // The coroutine is created once in start and then loops, so the measured frames exercise
    // waiting and resuming, not starting.
    Routine loop() {
        for (;;) {
            co_await waitSeconds(0.05);
            co_await nextFrame();
        }
    }
    void start() override { startRoutine(loop(), "Loop"); }
};

TEST(Allocation, aSteadyFrameAllocatesNothing) {
    EngineHarness h;
    for (int i = 0; i < 1000; ++i) {
        auto& o = h.object("Mover");
        o.addComponent<Mover>().speed = static_cast<float>(i % 7);
        if (i % 100 == 0) o.addComponent<Waiter>();
    }
    h.step(10); // starts, routines and first-frame growth of the engine's lists
    counting = true;
    allocations = 0;
    // 100 characters do not fit a string's inline buffer, so this makes exactly one allocation.
    // Without this check a counter that never counts would pass the test.
    std::string probe(100, 'x'); // the counter itself works
    ASSERT_EQ(allocations, 1);
    // Drops the probe and whatever the assertion itself allocated.
    allocations = 0;
    h.step(120);
    // Stops counting before the assertion, which may allocate on its own.
    counting = false;
    EXPECT_EQ(allocations, 0);
}

} // namespace
