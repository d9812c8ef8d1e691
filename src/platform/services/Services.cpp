/*
 * Fills the registry's service slots and does its work at each frame's start. The constructor
 * reads one setting and hands over to makeDesktop() or makeFakes(); the ad slot alone stays empty
 * until ads() or useAds() fills it. Desktop services are given the shared callback queue, process
 * launcher or analytics log, so those must exist before the slots that use them.
 */
#include "Services.h"

#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/io/DataFolder.h"
#include "platform/services/AnalyticsLog.h"
#include "platform/services/DesktopAttribution.h"
#include "platform/services/DesktopDeviceLanguage.h"
#include "platform/services/DesktopEngineAnalytics.h"
#include "platform/services/DesktopEventAnalytics.h"
#include "platform/services/DesktopGameIdentity.h"
#include "platform/services/DesktopLinkOpener.h"
#include "platform/services/DesktopLocalNotifications.h"
#include "platform/services/DesktopNetworkReachability.h"
#include "platform/services/DesktopPushService.h"
#include "platform/services/DesktopReviewPrompt.h"
#include "platform/services/FakeAdService.h"
#include "platform/services/FakeAttribution.h"
#include "platform/services/FakeDeviceLanguage.h"
#include "platform/services/FakeEngineAnalytics.h"
#include "platform/services/FakeEventAnalytics.h"
#include "platform/services/FakeGameIdentity.h"
#include "platform/services/FakeLinkOpener.h"
#include "platform/services/FakeLocalNotifications.h"
#include "platform/services/FakeNetworkReachability.h"
#include "platform/services/FakePushService.h"
#include "platform/services/FakeReviewPrompt.h"
#include "platform/services/HouseAdService.h"

#ifdef __EMSCRIPTEN__
#include "platform/web/BrowserServices.h"
#endif

#include <stdexcept>
#include <utility>

namespace updraft {

Services::Services() {
    std::string choice = Settings::instance().get("services");
    if (choice == "fake") {
        makeFakes();
        return;
    }
    // The comparison is exact: "Fake" with a capital is logged here and then runs the desktop
    // services.
    if (choice != "desktop") logLine("services: unknown choice \"" + choice + "\" (desktop or fake); desktop");
    makeDesktop();
}

// The slots go before the analytics log and the launcher they use (declaration order).
Services::~Services() = default;

Services& Services::current() { return Engine::current().ownedSystem<Services>(); }

void Services::makeDesktop() {
    std::filesystem::path folder = DataFolder::path();
    // Must come before the three analytics and attribution services below, which dereference this
    // pointer.
    analyticsLog = std::make_unique<AnalyticsLog>(folder);
    identitySlot = std::make_unique<DesktopGameIdentity>(folder, queue);
#ifdef __EMSCRIPTEN__
    reachabilitySlot = std::make_unique<BrowserNetworkReachability>();
#else
    reachabilitySlot = std::make_unique<DesktopNetworkReachability>();
#endif
    eventAnalyticsSlot = std::make_unique<DesktopEventAnalytics>(*analyticsLog);
    attributionSlot = std::make_unique<DesktopAttribution>(*analyticsLog);
    engineAnalyticsSlot = std::make_unique<DesktopEngineAnalytics>(*analyticsLog);
    pushSlot = std::make_unique<DesktopPushService>(folder, queue);
    auto reminders = std::make_unique<DesktopLocalNotifications>(folder, processes);
    // The slot owns the object; this plain pointer keeps the concrete type for beginFrame(). It
    // has to be read before the move, which leaves `reminders` null.
    desktopReminders = reminders.get();
    localNotificationsSlot = std::move(reminders);
#ifdef __EMSCRIPTEN__
    linksSlot = std::make_unique<BrowserLinkOpener>();
#else
    linksSlot = std::make_unique<DesktopLinkOpener>(processes);
#endif
    // Built on whichever link opener was chosen above, so linksSlot must be filled first.
    reviewPromptSlot = std::make_unique<DesktopReviewPrompt>(*linksSlot);
    languageSlot = std::make_unique<DesktopDeviceLanguage>();
}

void Services::makeFakes() {
    // ads() reads this flag later, when it picks the implementation.
    fakes = true;
    identitySlot = std::make_unique<FakeGameIdentity>();
    reachabilitySlot = std::make_unique<FakeNetworkReachability>();
    eventAnalyticsSlot = std::make_unique<FakeEventAnalytics>();
    attributionSlot = std::make_unique<FakeAttribution>();
    engineAnalyticsSlot = std::make_unique<FakeEngineAnalytics>();
    pushSlot = std::make_unique<FakePushService>();
    localNotificationsSlot = std::make_unique<FakeLocalNotifications>();
    linksSlot = std::make_unique<FakeLinkOpener>();
    reviewPromptSlot = std::make_unique<FakeReviewPrompt>();
    languageSlot = std::make_unique<FakeDeviceLanguage>();
}

AdService& Services::ads() {
    // as<T>() for an ad type comes through here too, so it also creates the service and closes the
    // door to useAds().
    if (!adsSlot) {
        if (fakes)
            adsSlot = std::make_unique<FakeAdService>(Engine::current());
        else
            adsSlot = makeHouseAdService(Engine::current());
    }
    return *adsSlot;
}

void Services::useAds(std::unique_ptr<AdService> service) {
    // Replacing a service in use would destroy the object behind references that ads() has already
    // returned.
    if (adsSlot) throw std::logic_error("Services::useAds: the ad service is already in use");
    adsSlot = std::move(service);
}

void Services::beginFrame() {
    // The queue runs first, so an answer that an exit callback posts during poll() waits for the
    // next frame.
    queue.runPending();
    processes.poll();
    // Null when the fakes were chosen.
    if (desktopReminders) desktopReminders->poll();
}

} // namespace updraft
