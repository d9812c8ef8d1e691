#pragma once

#include "backend/ServerComponent.h"
#include "support/EngineHarness.h"

#include <chrono>

namespace updraft::test {

// Steps frames until `done` holds, sleeping on the HTTP client between frames rather than
// spinning; false after `limit` without it.
template <class Condition>
bool pumpUntil(EngineHarness& harness, Condition done, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        ServerComponent::Instance().client().waitForFinished(std::chrono::milliseconds(20));
        harness.step();
    }
    return true;
}

// Steps frames until the client has nothing in flight (every answer picked up).
inline void pumpUntilIdle(EngineHarness& harness) {
    pumpUntil(harness, [] { return ServerComponent::Instance().client().inFlight() == 0; });
    harness.step(2);
}

} // namespace updraft::test
