/*
 * Stands in for event analytics in tests by keeping logged events in memory and answering the
 * dependency check on the test's terms. A check is answered inside the call or parked in `pending`
 * until answerDependencyCheck takes it out; both routes end in deliver. The mutex guards the log,
 * the check count and the parked callback.
 */
#include "FakeEventAnalytics.h"

#include <thread>

namespace updraft {

void FakeEventAnalytics::checkDependencies(std::function<void(const DependencyStatus&)> onStatus) {
    {
        std::lock_guard lock(mutex);
        ++checks;
        if (dependencyReply == FakeReply::Wait) {
            // One check can wait at a time; a later one takes its place.
            pending = std::move(onStatus);
            return;
        }
    }
    bool available = dependencyReply == FakeReply::Answer;
    deliver(std::move(onStatus), DependencyStatus{available, available ? "available" : failureStatus});
}

void FakeEventAnalytics::deliver(std::function<void(const DependencyStatus&)> onStatus,
                                 const DependencyStatus& status) {
    if (!onStatus) return;
    if (!answerOnWorkerThread) {
        onStatus(status);
        return;
    }
    // Capturing by reference works because join keeps this frame alive until the callback ends.
    std::thread worker([&] { onStatus(status); });
    worker.join();
}

bool FakeEventAnalytics::answerDependencyCheck(const DependencyStatus& status) {
    std::function<void(const DependencyStatus&)> callback;
    {
        std::lock_guard lock(mutex);
        if (!pending) return false;
        // Taken out under the lock but run after it is released, so the callback may log events or
        // start another check without deadlocking on the non-recursive mutex.
        callback = std::move(*pending);
        pending.reset();
    }
    deliver(std::move(callback), status);
    return true;
}

void FakeEventAnalytics::logEvent(std::string_view name) {
    std::lock_guard lock(mutex);
    logged.push_back({std::string(name), {}, {}});
}

void FakeEventAnalytics::logEvent(std::string_view name, std::string_view parameterName, std::string_view value) {
    std::lock_guard lock(mutex);
    logged.push_back({std::string(name), std::string(parameterName), std::string(value)});
}

std::vector<FakeEventAnalytics::Event> FakeEventAnalytics::events() const {
    std::lock_guard lock(mutex);
    return logged;
}

std::vector<FakeEventAnalytics::Event> FakeEventAnalytics::eventsNamed(std::string_view name) const {
    std::lock_guard lock(mutex);
    std::vector<Event> found;
    for (const Event& e : logged)
        if (e.name == name) found.push_back(e);
    return found;
}

int FakeEventAnalytics::dependencyChecks() const {
    std::lock_guard lock(mutex);
    return checks;
}

bool FakeEventAnalytics::hasPendingCheck() const {
    std::lock_guard lock(mutex);
    return pending.has_value();
}

} // namespace updraft
