#pragma once

#include "platform/services/EventAnalytics.h"
#include "platform/services/FakeReply.h"

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace updraft {

// Event analytics for tests: records every logged event (from any thread) and answers the
// dependency check as told: Answer: available; Fail: `failureStatus`; Wait: until the test
// calls answerDependencyCheck. With `answerOnWorkerThread` the answer runs on another thread,
// which has finished when the answering call returns.
class FakeEventAnalytics final : public EventAnalytics {
public:
    struct Event {
        std::string name;
        std::string parameterName; // empty for an event without a parameter
        std::string value;
        bool operator==(const Event&) const = default;
    };

    FakeReply dependencyReply = FakeReply::Answer;
    std::string failureStatus = "unavailable: missing dependency";
    bool answerOnWorkerThread = true;

    void checkDependencies(std::function<void(const DependencyStatus&)> onStatus) override;
    void logEvent(std::string_view name) override;
    void logEvent(std::string_view name, std::string_view parameterName, std::string_view value) override;

    std::vector<Event> events() const;
    // Events of one name, in logging order.
    std::vector<Event> eventsNamed(std::string_view name) const;
    int dependencyChecks() const;
    bool hasPendingCheck() const;
    // Answers the waiting check; false when none waits.
    bool answerDependencyCheck(const DependencyStatus& status);

private:
    void deliver(std::function<void(const DependencyStatus&)> onStatus, const DependencyStatus& status);

    mutable std::mutex mutex;
    std::vector<Event> logged;
    int checks = 0;
    std::optional<std::function<void(const DependencyStatus&)>> pending;
};

} // namespace updraft
