#pragma once

#include <cstdint>

namespace updraft::test {

// Counts the heap allocations made on the calling thread while counting is on: every operator
// new and every malloc, calloc and realloc (SDL's and Box2D's C allocations as well as ours).
// Only executables that compile CountingAllocator.cpp into themselves count; it replaces the
// global allocation functions of the whole process, so it stays out of the shared test support
// library.
//
//   CountingAllocator::start();
//   engine.frame(delta);
//   uint64_t made = CountingAllocator::stop();
class CountingAllocator {
public:
    // Starts counting on this thread from zero.
    static void start();
    // Stops counting; the allocations made since start().
    static uint64_t stop();
    // The allocations counted so far, while counting goes on.
    static uint64_t count();
};

} // namespace updraft::test
