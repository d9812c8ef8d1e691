#pragma once

#include "platform/services/CallbackQueue.h"
#include "platform/services/PushService.h"

#include <filesystem>
#include <memory>
#include <vector>

namespace updraft {

// Push on the desktop: no pushes ever arrive, but the subscription behaves like a real one.
// Starting gives the device its user id, a random UUID made once and kept in "push.json" in the
// data folder; registering subscribes (the permission is always granted). Each change reaches
// the observers at the next frame, and the subscribed state is kept too, so a restart reports
// the same subscription with no change.
class DesktopPushService final : public PushService {
public:
    DesktopPushService(std::filesystem::path dataFolder, CallbackQueue& mainThread);

    void addSubscriptionObserver(std::function<void(const PushSubscriptionChange&)> observer) override;
    void start(std::string_view appId, std::function<void(const PushNotificationOpened&)> onOpened) override;
    void setInFocusDisplay(PushInFocusDisplay mode) override { inFocus = mode; }
    void clearDeliveredNotifications() override {}
    PushPermissionSubscriptionState permissionSubscriptionState() const override;
    void registerForPushNotifications() override;

    PushInFocusDisplay inFocusDisplay() const { return inFocus; }
    // A version 4 UUID in lower case, from the system's random generator.
    static std::string newUuid();

private:
    void change(PushSubscriptionState to);
    bool save(const PushSubscriptionState& to);

    std::filesystem::path file;
    CallbackQueue& mainThread;
    std::shared_ptr<int> lifetime = std::make_shared<int>(0);
    std::vector<std::function<void(const PushSubscriptionChange&)>> observers;
    std::function<void(const PushNotificationOpened&)> opened;
    PushInFocusDisplay inFocus = PushInFocusDisplay::InAppAlert;
    bool started = false;
    PushSubscriptionState state;
};

} // namespace updraft
