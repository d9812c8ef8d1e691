/*
 * Packs an event's name and its values into one record for the analytics log.
 */
#include "DesktopEngineAnalytics.h"

namespace updraft {

void DesktopEngineAnalytics::customEvent(std::string_view name, const Values& values) {
    nlohmann::ordered_json fields;
    fields["event"] = std::string(name);
    // Made an object explicitly, so an event without values logs {} and not null.
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    for (const auto& [key, value] : values) object[key] = value;
    fields["values"] = std::move(object);
    log.append("engine", fields);
}

} // namespace updraft
