/*
 * Collects callbacks under a mutex; runPending takes the whole list and runs it with the mutex
 * released, so a callback can post again without a deadlock.
 */
#include "CallbackQueue.h"

namespace updraft {

void CallbackQueue::post(std::function<void()> callback) {
    std::lock_guard lock(mutex);
    pending.push_back(std::move(callback));
}

void CallbackQueue::post(std::weak_ptr<void> owner, std::function<void()> callback) {
    post([owner = std::move(owner), callback = std::move(callback)] {
        if (!owner.expired()) callback();
    });
}

void CallbackQueue::runPending() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(mutex);
        // batch starts empty, so the swap also clears pending.
        batch.swap(pending);
    }
    for (auto& callback : batch) callback();
}

bool CallbackQueue::isEmpty() const {
    std::lock_guard lock(mutex);
    return pending.empty();
}

} // namespace updraft
