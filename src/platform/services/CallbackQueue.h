#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace updraft {

// Answers of outside services waiting for the main thread. Any thread may post; the owner
// runs them on the main thread (the service registry does so at the start of every frame),
// so a service never calls the game back from inside the call that asked it.
class CallbackQueue {
public:
    void post(std::function<void()> callback);
    // Runs callback only if `owner` still exists then (a service replaced or gone meanwhile).
    void post(std::weak_ptr<void> owner, std::function<void()> callback);
    // Runs what was posted before this call, in posting order; what those post waits for the next run.
    void runPending();
    bool isEmpty() const;

private:
    mutable std::mutex mutex;
    std::vector<std::function<void()>> pending;
};

} // namespace updraft
