#pragma once

#include <string>
#include <string_view>

namespace updraft {

// How the attribution service is set up before it starts.
struct AttributionConfig {
    enum class Environment { Sandbox, Production };
    enum class LogLevel { Verbose, Info, Suppressed };

    std::string appToken;
    Environment environment = Environment::Sandbox;
    bool allowSuppressLog = false;
    LogLevel logLevel = LogLevel::Info;
};

// The attribution service: install, launch and similar events, each identified by a token.
class AttributionService {
public:
    virtual ~AttributionService() = default;

    // Configures and starts the service; a second start is ignored.
    virtual void start(const AttributionConfig& config) = 0;
    virtual bool isEnabled() const = 0;
    // Tracks the event with this token; ignored until started.
    virtual void trackEvent(std::string_view eventToken) = 0;
};

} // namespace updraft
