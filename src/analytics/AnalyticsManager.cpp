/*
 * Starts the event-analytics and attribution services and passes the game's events to them.
 * create() fills in the tokens before start() runs init(), which goes no further when analytics is
 * switched off or the device is offline. Each service then has its own gate: the dependency
 * check's answer opens event analytics, while update() watches for attribution to become enabled.
 * Events sent before their gate opens are dropped, not queued.
 */
#include "AnalyticsManager.h"

#include "boot/SDKIds.h"
#include "platform/core/AppVersion.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/io/Preferences.h"
#include "platform/services/Services.h"

#include <stdexcept>

namespace updraft {

namespace {

std::string tokenOr(const std::string& token, CustomAttributionEvent event) {
    return token.empty() ? std::string(name(event)) : token;
}

} // namespace

AnalyticsManager& AnalyticsManager::instance() {
    if (!Instance) throw std::logic_error("AnalyticsManager is made at boot, before any scene; none exists");
    return *Instance;
}

AnalyticsManager& AnalyticsManager::create() {
    if (Instance) return *Instance;
    AnalyticsManager& analytics = ensure("AnalyticsManager");
    const SDKIds* ids = SDKIds::Instance();
    // The fallback also covers a build without any SDKIds object.
    analytics.appToken = ids && !ids->attributionAppToken.empty() ? ids->attributionAppToken : "updraft";
    analytics.installToken = tokenOr(ids ? ids->attributionAppInstall : "", CustomAttributionEvent::install);
    analytics.launchToken = tokenOr(ids ? ids->attributionAppLaunch : "", CustomAttributionEvent::launch);
    analytics.tutorialCompletedToken =
        tokenOr(ids ? ids->attributionTutorialComplete : "", CustomAttributionEvent::tutorialCompleted);
    return analytics;
}

void AnalyticsManager::awake() {
    // An object that does not get the claim leaves here without touching its flags.
    if (!claimInstance()) return;
    attributionReady = false;
    eventAnalyticsReady->store(false);
}

void AnalyticsManager::start() { init(); }

void AnalyticsManager::init() {
    // Switched off by the player or the operator: as if offline, nothing starts in this run.
    if (!Settings::instance().getBool("analytics")) {
        logLine("analytics switched off (setting \"analytics\")");
        return;
    }
    if (!Services::current().reachability().isReachable()) return;
    initEventAnalytics();
    initAttribution();
}

void AnalyticsManager::initEventAnalytics() {
    // The callback captures no pointer to this object, so it can outlive it. It does hold the
    // service by reference, so the service must still exist when the answer comes.
    EventAnalytics& events = Services::current().eventAnalytics();
    // The answer may come on a worker thread: it touches only the shared flag and the service.
    events.checkDependencies(
        [ready = eventAnalyticsReady, &events, version = appVersion()](const DependencyStatus& status) {
            if (status.available) {
                // The release store pairs with the acquire load in isEventAnalyticsReady(), so a
                // thread that sees true also sees what was written before it.
                ready->store(true, std::memory_order_release);
                // Logged straight on the service, since sendEventAnalytics() would need the
                // adapter, which may be gone by now.
                events.logEvent(name(CustomAnalyticsEvent::app_launch), name(CustomAnalyticsParameter::app_version),
                                version);
            } else {
                logLine("Could not resolve all event analytics dependencies: " + status.text);
            }
        });
}

void AnalyticsManager::initAttribution() {
    AttributionConfig config;
    config.appToken = appToken;
    config.environment = attributionEnvironment;
    config.allowSuppressLog = true;
    config.logLevel = AttributionConfig::LogLevel::Suppressed;
    Services::current().attribution().start(config);
}

void AnalyticsManager::update() {
    // The flag makes the rest a one-time step; until then the conditions are tested again at every
    // update.
    if (attributionReady) return;
    Services& services = Services::current();
    if (!services.reachability().isReachable() || !services.attribution().isEnabled()) return;
    // Must be set before the sends below, because sendAttributionEvent() drops everything while it
    // is false.
    attributionReady = true;
    Preferences& prefs = Preferences::device();
    if (!prefs.hasKey(installedFlagKey)) {
        sendAttributionEvent(CustomAttributionEvent::install);
        // Marked only after the event was handed over: a run that ends in between sends install
        // again next time instead of never.
        prefs.setInt(installedFlagKey, 1);
        prefs.save();
    }
    // Launch follows in every run that gets this far; on a first run it comes after install.
    sendAttributionEvent(CustomAttributionEvent::launch);
}

void AnalyticsManager::sendAttributionEvent(CustomAttributionEvent customEvent) {
    if (!attributionReady) return;
    // Launch is the default, so a new CustomAttributionEvent value needs its own line here or it
    // goes out with the launch token.
    const std::string* token = &launchToken;
    if (customEvent == CustomAttributionEvent::install) token = &installToken;
    if (customEvent == CustomAttributionEvent::tutorialCompleted) token = &tutorialCompletedToken;
    Services::current().attribution().trackEvent(*token);
}

void AnalyticsManager::sendEventAnalytics(CustomAnalyticsEvent customEvent) {
    if (!isEventAnalyticsReady()) return;
    Services::current().eventAnalytics().logEvent(name(customEvent));
}

void AnalyticsManager::sendEventAnalytics(CustomAnalyticsEvent customEvent, const CustomAnalyticsParams& customParams) {
    if (!isEventAnalyticsReady()) return;
    EventAnalytics& events = Services::current().eventAnalytics();
    // Two parameters give two events of the same name, each with one value, so counting events by
    // name counts parameters.
    for (const auto& [parameter, value] : customParams) events.logEvent(name(customEvent), name(parameter), value);
}

void AnalyticsManager::splash() {
    // This launch event comes on top of the one from update(), and each further call sends
    // another.
    if (attributionReady) sendAttributionEvent(CustomAttributionEvent::launch);
    if (isEventAnalyticsReady())
        sendEventAnalytics(CustomAnalyticsEvent::app_launch, {{CustomAnalyticsParameter::app_version, appVersion()}});
}

void AnalyticsManager::tutorialCompleted() {
    if (attributionReady) sendAttributionEvent(CustomAttributionEvent::tutorialCompleted);
    // Needs no test here: the call checks readiness itself, independently of attribution.
    sendEventAnalytics(CustomAnalyticsEvent::tutorial_complete);
}

void AnalyticsManager::moreGamesClicked(const std::string& sceneName) {
    sendEventAnalytics(CustomAnalyticsEvent::more_games_open,
                       {{CustomAnalyticsParameter::navigation_source, sceneName}});
}

} // namespace updraft
