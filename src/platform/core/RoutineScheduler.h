#pragma once

#include "platform/core/Routine.h"

#include <memory>
#include <string_view>
#include <vector>

namespace updraft {

// Keeps every running routine of the engine and resumes them in the frame's routine phases,
// in the order they were started.
class RoutineScheduler {
public:
    ~RoutineScheduler();

    // Runs the routine at once up to its first wait. Returns an empty handle if it ended there.
    RoutineHandle start(Component& owner, Routine routine, std::string_view name);
    void stop(RoutineHandle handle);
    void stopNamed(const Component& owner, std::string_view name);
    void stopAll(const Component& owner);
    bool isRunning(RoutineHandle handle) const;
    bool isRunningNamed(const Component& owner, std::string_view name) const;
    size_t runningCount() const;

    // The routine phase after update; and the phase after rendering.
    void resumeFramePhase();
    void resumeEndOfFramePhase();
    // Frees the frames of stopped and finished routines (never one that is executing).
    void sweep();
    // Destroys every routine at once (engine shutdown).
    void clear();

    bool inEndOfFramePhase() const { return endOfFramePhase; }

private:
    bool isDue(const RoutineState& state, bool endOfFrame) const;
    void resume(RoutineState& state);
    void resumePhase(bool endOfFrame);

    std::vector<std::unique_ptr<RoutineState>> states;
    std::vector<std::unique_ptr<RoutineState>> dead; // sweep's, kept for the next one
    bool sweeping = false;
    uint64_t nextId = 1;
    bool endOfFramePhase = false;
};

} // namespace updraft
