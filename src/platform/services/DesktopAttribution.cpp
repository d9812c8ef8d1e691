/*
 * Writes the configuration and event tokens to the analytics log, with the started flag dropping
 * tokens that come before start and any repeated start, so the start line is queued ahead of the
 * tokens.
 */
#include "DesktopAttribution.h"

namespace updraft {

void DesktopAttribution::start(const AttributionConfig& config) {
    if (started) return;
    started = true;
    nlohmann::ordered_json fields;
    fields["event"] = "start";
    fields["appToken"] = config.appToken;
    fields["environment"] = config.environment == AttributionConfig::Environment::Production ? "production" : "sandbox";
    log.append("attribution", fields);
}

void DesktopAttribution::trackEvent(std::string_view eventToken) {
    if (!started) return;
    log.append("attribution", {{"token", std::string(eventToken)}});
}

} // namespace updraft
