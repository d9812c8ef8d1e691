/*
 * Sends events to the analytics log and answers dependency checks from a thread of its own, one at
 * a time.
 */
#include "DesktopEventAnalytics.h"

#include "platform/core/Log.h"

namespace updraft {

DesktopEventAnalytics::~DesktopEventAnalytics() {
    if (checker.joinable()) checker.join();
}

void DesktopEventAnalytics::checkDependencies(std::function<void(const DependencyStatus&)> onStatus) {
    // Assigning to a thread that is still joinable ends the program, so an earlier check is waited
    // for first. For the same reason onStatus must not call this method: the thread would be
    // joining itself.
    if (checker.joinable()) checker.join();
    try {
        checker = std::thread([onStatus = std::move(onStatus)] {
            // An exception leaving a thread's function would end the program, so it is caught and
            // logged here.
            try {
                if (onStatus) onStatus(DependencyStatus{true, "available"});
            } catch (const std::exception& e) {
                logLine(std::string("analytics: the dependency answer failed: ") + e.what());
            }
        });
    } catch (const std::system_error& e) {
        logLine(std::string("analytics: cannot start the dependency check: ") + e.what());
    }
}

void DesktopEventAnalytics::logEvent(std::string_view name) { log.append("events", {{"event", std::string(name)}}); }

void DesktopEventAnalytics::logEvent(std::string_view name, std::string_view parameterName, std::string_view value) {
    nlohmann::ordered_json fields;
    fields["event"] = std::string(name);
    fields["parameter"] = std::string(parameterName);
    fields["value"] = std::string(value);
    log.append("events", fields);
}

} // namespace updraft
