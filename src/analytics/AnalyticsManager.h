#pragma once

#include "analytics/AnalyticsVocabulary.h"
#include "platform/core/Singleton.h"
#include "platform/services/AttributionService.h"

#include <atomic>
#include <memory>
#include <string>

namespace updraft {

// Reports the game's use to the event-analytics and the attribution services. Made at boot
// with the other persistent objects; survives scene loads. Both services start once, when the
// adapter starts, and only if the device is online then: an offline start sends nothing all
// through that app run.
class AnalyticsManager : public PersistentSingleton<AnalyticsManager> {
public:
    // Set by the event-analytics dependency check, which may answer on a worker thread; shared
    // with that answer so a late one finds it even after the adapter is gone.
    std::shared_ptr<std::atomic<bool>> eventAnalyticsReady = std::make_shared<std::atomic<bool>>(false);
    // The attribution service has been seen enabled while online; install and launch follow.
    bool attributionReady = false;

    AttributionConfig::Environment attributionEnvironment = AttributionConfig::Environment::Sandbox;
    std::string appToken;
    std::string installToken;
    std::string launchToken;
    std::string tutorialCompletedToken;

    // Present (1) once the attribution install event has been sent from this device.
    static constexpr const char* installedFlagKey = "AttributionInstalledFlag";

    // The one adapter, made with the other persistent objects before the first scene; asking
    // for it before then is a fault of the caller (std::logic_error).
    static AnalyticsManager& instance();
    // Makes the adapter if none exists, with the tokens of the build's SDKIds (an event's own
    // name where the build has no token for it).
    static AnalyticsManager& create();

    void awake() override;
    void start() override;
    // The install and launch events, at the first frame the attribution service is enabled
    // while the device is online.
    void update() override;

    void init();
    void initEventAnalytics();
    void initAttribution();

    // Logs the event once; nothing before event analytics is ready.
    void sendEventAnalytics(CustomAnalyticsEvent customEvent);
    // Logs the event once per parameter, in the order they were added, each carrying only
    // that one (an empty list logs nothing).
    void sendEventAnalytics(CustomAnalyticsEvent customEvent, const CustomAnalyticsParams& customParams);
    void sendAttributionEvent(CustomAttributionEvent customEvent);

    void splash();
    void tutorialCompleted();
    void moreGamesClicked(const std::string& sceneName);

    bool isEventAnalyticsReady() const { return eventAnalyticsReady->load(std::memory_order_acquire); }
};

} // namespace updraft
