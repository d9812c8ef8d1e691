/*
 * Keeps reminders in memory, mirrors them to a JSON file, and moves each one whose time has come
 * either to the desktop's notification service or to a missed list. The constructor loads the file
 * and sets apart what came due while the game was closed; poll() does the same check while it
 * runs. Both missed lists are written under one key, so what could not be shown in this run is
 * read back as due before start in the next. Scheduling and cancelling just mark the state as
 * unsaved, and poll() or the destructor writes it.
 */
#include "DesktopLocalNotifications.h"

#include "platform/core/Log.h"
#include "platform/io/FileSystem.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>

namespace updraft {
namespace {

// Fractions of a second are dropped: a reminder set for 1000.7 s is restored as 1000 s.
long long toUnixSeconds(std::chrono::system_clock::time_point at) {
    return std::chrono::duration_cast<std::chrono::seconds>(at.time_since_epoch()).count();
}

nlohmann::json toJson(const LocalNotification& n) {
    return {{"title", n.title},
            {"body", n.body},
            {"fireDate", toUnixSeconds(n.fireDate)},
            {"repeats", n.repeats},
            {"userInfo", n.userInfo},
            {"soundName", n.soundName},
            {"hasAction", n.hasAction},
            {"actionLabel", n.actionLabel},
            {"tickerText", n.tickerText},
            {"largeIcon", n.largeIcon}};
}

// Title, body and fire date must be there: at() throws without them, and load() then treats the
// whole file as damaged. The other fields fall back to defaults, so an entry that lacks them still
// loads.
LocalNotification fromJson(const nlohmann::json& j) {
    LocalNotification n;
    n.title = j.at("title").get<std::string>();
    n.body = j.at("body").get<std::string>();
    n.fireDate = std::chrono::system_clock::time_point(std::chrono::seconds(j.at("fireDate").get<long long>()));
    n.repeats = j.value("repeats", false);
    n.userInfo = j.value("userInfo", std::map<std::string, std::string>{});
    n.soundName = j.value("soundName", "");
    n.hasAction = j.value("hasAction", false);
    n.actionLabel = j.value("actionLabel", "");
    n.tickerText = j.value("tickerText", "");
    n.largeIcon = j.value("largeIcon", "");
    return n;
}

} // namespace

DesktopLocalNotifications::DesktopLocalNotifications(std::filesystem::path dataFolder, ProcessLauncher& launcher,
                                                     Clock clock)
    : file(std::move(dataFolder) / "reminders.json"), launcher(launcher),
      clock(clock ? std::move(clock) : [] { return std::chrono::system_clock::now(); }) {
    load();
    auto now = this->clock();
    // Reminders still ahead move to the front and keep their order; due points at the first one
    // that is not. A fire date equal to now counts as due.
    auto due = std::stable_partition(pending.begin(), pending.end(),
                                     [now](const LocalNotification& n) { return n.fireDate > now; });
    if (due != pending.end()) {
        std::vector<LocalNotification> cameDue(due, pending.end());
        // The pending list is in the order of the schedule calls, so what came due is sorted by
        // time before it goes behind the reminders already missed in earlier runs.
        std::stable_sort(cameDue.begin(), cameDue.end(),
                         [](const auto& a, const auto& b) { return a.fireDate < b.fireDate; });
        dueBeforeStart.insert(dueBeforeStart.end(), cameDue.begin(), cameDue.end());
        pending.erase(due, pending.end());
        // Written at once, so these reminders stay on file as missed until they are taken, even if
        // the game closes first.
        save();
    }
}

void DesktopLocalNotifications::load() {
    std::string error;
    auto text = readWholeFile(file, &error);
    if (!text) return; // no reminders yet
    try {
        nlohmann::json root = nlohmann::json::parse(*text);
        for (const auto& entry : root.at("scheduled")) pending.push_back(fromJson(entry));
        for (const auto& entry : root.at("missed")) dueBeforeStart.push_back(fromJson(entry));
    } catch (const std::exception& e) {
        // An entry may throw after others were already added, so both lists are emptied rather
        // than left half loaded.
        pending.clear();
        dueBeforeStart.clear();
        std::filesystem::path aside = file;
        aside += ".damaged";
        std::error_code ec;
        // Moving the file away keeps the next save from overwriting it. The error code overload is
        // used so that a failed rename does not throw out of the constructor.
        std::filesystem::rename(file, aside, ec);
        logLine("reminders: " + file.string() + " is damaged (" + e.what() + "); kept as " + aside.string());
    }
}

void DesktopLocalNotifications::save() {
    // Cleared even if the write below fails, so a failing disk is logged once per save and not
    // again on every frame.
    unsaved = false;
    nlohmann::json root = {{"scheduled", nlohmann::json::array()}, {"missed", nlohmann::json::array()}};
    for (const auto& n : pending) root["scheduled"].push_back(toJson(n));
    for (const auto& n : dueBeforeStart) root["missed"].push_back(toJson(n));
    for (const auto& n : missedSinceStart) root["missed"].push_back(toJson(n));
    // With the replace handler, invalid UTF-8 in a title or body is written as a replacement
    // character; the default handler would throw here.
    std::string text = root.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    if (std::string error = writeFileAtomically(file, text); !error.empty())
        logLine("reminders: cannot keep the schedule in " + file.string() + ": " + error);
}

DesktopLocalNotifications::~DesktopLocalNotifications() {
    if (unsaved) save();
}

// A start replaces the whole ladder (a cancel and six schedules): the file is written once, at
// the next poll of the frame or when the game closes, not seven times with a sync each.
void DesktopLocalNotifications::cancelAll() {
    // Reminders that already came due are in the other two lists and survive a cancel.
    pending.clear();
    unsaved = true;
}

void DesktopLocalNotifications::schedule(const LocalNotification& notification) {
    pending.push_back(notification);
    unsaved = true;
}

std::vector<LocalNotification> DesktopLocalNotifications::takeRemindersDueWhileClosed() {
    std::vector<LocalNotification> taken;
    // The swap empties the member before the save, so the file forgets these reminders and each is
    // handed out once. Those missed since the start are not returned here and stay on file.
    taken.swap(dueBeforeStart);
    if (!taken.empty()) save();
    return taken;
}

// Looks for signs of a service without contacting it, so show() must still handle a failure. A bus
// address in the environment is enough; otherwise the socket in the runtime folder is tried.
bool DesktopLocalNotifications::notificationServiceRunning() {
    if (!ProcessLauncher::findOnPath("notify-send")) return false;
    if (const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS"); bus && *bus) return true;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        std::error_code ec;
        return std::filesystem::is_socket(std::filesystem::path(runtime) / "bus", ec);
    }
    return false;
}

void DesktopLocalNotifications::poll() {
    auto now = clock();
    auto due = std::stable_partition(pending.begin(), pending.end(),
                                     [now](const LocalNotification& n) { return n.fireDate > now; });
    if (due == pending.end()) {
        if (unsaved) save();
        return;
    }
    std::vector<LocalNotification> cameDue(due, pending.end());
    // Removed before anything is shown, so the next poll does not find the same reminder again.
    pending.erase(due, pending.end());
    // Asked once for the whole batch, and only when something is due, because it searches PATH and
    // may touch the file system.
    bool canShow = notificationServiceRunning();
    for (const auto& n : cameDue) {
        if (canShow)
            show(n);
        else
            missedSinceStart.push_back(n);
    }
    // One write covers the removed reminders, those just missed and any change still unsaved.
    save();
}

void DesktopLocalNotifications::show(const LocalNotification& notification) {
    // "--" ends the options: a title that starts with '-' is shown, not taken as an option.
    std::vector<std::string> argv = {"notify-send", "--app-name=Updraft", "--", notification.title, notification.body};
    // The process can end after this object is gone. The callback holds a weak reference to the
    // lifetime token and checks it before it touches any member through this.
    std::weak_ptr<int> alive = lifetime;
    std::string error = launcher.launch(argv, [this, alive, notification](int exitStatus) {
        if (exitStatus == 0 || alive.expired()) return;
        logLine("reminders: the notification service did not show \"" + notification.title +
                "\"; kept for the next start");
        missedSinceStart.push_back(notification);
        // This runs apart from the poll that launched the process, so it has to save for itself.
        // The launch failure below does not, because poll() saves after its loop.
        save();
    });
    if (!error.empty()) {
        logLine("reminders: " + error + "; kept for the next start");
        missedSinceStart.push_back(notification);
    }
}

} // namespace updraft
