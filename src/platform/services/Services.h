#pragma once

#include "platform/core/Engine.h"
#include "platform/services/AdService.h"
#include "platform/services/AttributionService.h"
#include "platform/services/CallbackQueue.h"
#include "platform/services/DeviceLanguage.h"
#include "platform/services/EngineAnalytics.h"
#include "platform/services/EventAnalytics.h"
#include "platform/services/GameIdentity.h"
#include "platform/services/LinkOpener.h"
#include "platform/services/LocalNotifications.h"
#include "platform/services/NetworkReachability.h"
#include "platform/services/ProcessLauncher.h"
#include "platform/services/PushService.h"
#include "platform/services/ReviewPrompt.h"

#include <memory>
#include <type_traits>
#include <typeinfo>

namespace updraft {

class AnalyticsLog;
class DesktopLocalNotifications;

// The outside services the game talks to, one implementation of each, chosen once when the
// registry is made from the setting "services": "desktop" (this machine's stand-ins, the
// default; in the web build the browser's, where it has its own) or "fake" (the scripted fakes that tests drive). Owned
// by the engine (the app and the test harness make it before the first scene); game code reaches it through
// Services::current() and never names an implementation.
//
// At the start of every frame the registry runs the services' answers that wait for the main
// thread, reaps the helper programs they started and shows reminders that came due.
class Services final : public EngineSystem {
public:
    Services();
    ~Services() override;

    // The registry of the running engine (made on first use if the app did not make it).
    static Services& current();

    GameIdentity& identity() { return *identitySlot; }
    NetworkReachability& reachability() { return *reachabilitySlot; }
    EventAnalytics& eventAnalytics() { return *eventAnalyticsSlot; }
    AttributionService& attribution() { return *attributionSlot; }
    EngineAnalytics& engineAnalytics() { return *engineAnalyticsSlot; }
    PushService& push() { return *pushSlot; }
    LocalNotifications& localNotifications() { return *localNotificationsSlot; }
    LinkOpener& links() { return *linksSlot; }
    ReviewPrompt& reviewPrompt() { return *reviewPromptSlot; }
    DeviceLanguage& language() { return *languageSlot; }
    // Made on first use, since it draws through the running engine.
    AdService& ads();
    // Puts another ad service in place, for tests that play the game over a real one (the
    // house ads) rather than the fake. Only before anything has taken the service.
    void useAds(std::unique_ptr<AdService> service);

    // True when the fakes were chosen.
    bool usesFakes() const { return fakes; }

    // The chosen implementation of a service as its own type, for tests that drive a fake:
    // Services::current().as<FakeGameIdentity>(). Throws std::bad_cast for another type.
    template <class T>
    T& as();

    // Answers waiting for the main thread, and the launcher of helper programs (desktop services
    // and tests that build one by hand use these).
    CallbackQueue& mainThread() { return queue; }
    ProcessLauncher& launcher() { return processes; }

    void beginFrame() override;

private:
    void makeDesktop();
    void makeFakes();

    bool fakes = false;
    CallbackQueue queue;
    ProcessLauncher processes;
    std::unique_ptr<AnalyticsLog> analyticsLog;
    DesktopLocalNotifications* desktopReminders = nullptr;

    std::unique_ptr<GameIdentity> identitySlot;
    std::unique_ptr<NetworkReachability> reachabilitySlot;
    std::unique_ptr<EventAnalytics> eventAnalyticsSlot;
    std::unique_ptr<AttributionService> attributionSlot;
    std::unique_ptr<EngineAnalytics> engineAnalyticsSlot;
    std::unique_ptr<PushService> pushSlot;
    std::unique_ptr<LocalNotifications> localNotificationsSlot;
    std::unique_ptr<LinkOpener> linksSlot;
    std::unique_ptr<ReviewPrompt> reviewPromptSlot;
    std::unique_ptr<DeviceLanguage> languageSlot;
    std::unique_ptr<AdService> adsSlot;
};

template <class T>
T& Services::as() {
    auto pick = [](auto& slot) -> T& { return dynamic_cast<T&>(*slot); };
    if constexpr (std::is_base_of_v<GameIdentity, T>)
        return pick(identitySlot);
    else if constexpr (std::is_base_of_v<NetworkReachability, T>)
        return pick(reachabilitySlot);
    else if constexpr (std::is_base_of_v<EventAnalytics, T>)
        return pick(eventAnalyticsSlot);
    else if constexpr (std::is_base_of_v<AttributionService, T>)
        return pick(attributionSlot);
    else if constexpr (std::is_base_of_v<EngineAnalytics, T>)
        return pick(engineAnalyticsSlot);
    else if constexpr (std::is_base_of_v<PushService, T>)
        return pick(pushSlot);
    else if constexpr (std::is_base_of_v<LocalNotifications, T>)
        return pick(localNotificationsSlot);
    else if constexpr (std::is_base_of_v<LinkOpener, T>)
        return pick(linksSlot);
    else if constexpr (std::is_base_of_v<ReviewPrompt, T>)
        return pick(reviewPromptSlot);
    else if constexpr (std::is_base_of_v<DeviceLanguage, T>)
        return pick(languageSlot);
    else if constexpr (std::is_base_of_v<AdService, T>)
        return dynamic_cast<T&>(ads());
    else
        static_assert(std::is_void_v<T>, "not a service type");
}

} // namespace updraft
