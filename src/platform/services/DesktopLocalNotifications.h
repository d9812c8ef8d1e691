#pragma once

#include "platform/services/LocalNotifications.h"
#include "platform/services/ProcessLauncher.h"

#include <filesystem>
#include <functional>
#include <memory>

namespace updraft {

// Local notifications on the desktop. The schedule is kept in "reminders.json" in the data
// folder (replaced atomically after the frame's changes, and when the game closes). While the game runs, a reminder
// that comes due is shown through the desktop's notification service (notify-send, when it is on PATH and a session bus
// is there); one that no service could show, or that came due while the game was closed, is kept for
// takeRemindersDueWhileClosed() at the next start.
class DesktopLocalNotifications final : public LocalNotifications {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    DesktopLocalNotifications(std::filesystem::path dataFolder, ProcessLauncher& launcher, Clock clock = {});
    ~DesktopLocalNotifications() override;

    void cancelAll() override;
    void schedule(const LocalNotification& notification) override;
    std::vector<LocalNotification> takeRemindersDueWhileClosed() override;

    // Shows the reminders that are due and keeps the frame's changes; the registry calls it
    // every frame (no system call until one is due or the schedule changed).
    void poll();
    const std::vector<LocalNotification>& scheduled() const { return pending; }
    // notify-send on PATH and a session bus (DBUS_SESSION_BUS_ADDRESS, or $XDG_RUNTIME_DIR/bus).
    static bool notificationServiceRunning();

private:
    void load();
    void save();
    void show(const LocalNotification& notification);

    std::filesystem::path file;
    ProcessLauncher& launcher;
    Clock clock;
    std::shared_ptr<int> lifetime = std::make_shared<int>(0);
    std::vector<LocalNotification> pending;
    std::vector<LocalNotification> dueBeforeStart;   // handed out by takeRemindersDueWhileClosed
    std::vector<LocalNotification> missedSinceStart; // for the next start
    bool unsaved = false;
};

} // namespace updraft
