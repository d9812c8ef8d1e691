/*
 * Checks how desktop reminders are stored, come due, and are shown or kept. Each start() builds a
 * service on the same data folder, so a later one reads what an earlier one saved, as after a
 * restart. Moving the clock makes reminders due: poll() tries to show them while the service runs,
 * and takeRemindersDueWhileClosed() hands out those left for the next start. Showing one takes a
 * session bus address and a notifier that exits with success, and the tests control both.
 */
#include "StubProgram.h"

#include "platform/services/DesktopLocalNotifications.h"
#include "platform/services/ProcessLauncher.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace std::chrono_literals;
using namespace updraft;
using updraft::test::ScopedEnv;
using updraft::test::StubProgram;
using updraft::test::TempDir;

namespace {

using TimePoint = std::chrono::system_clock::time_point;

// Fills in more than the title and date, so comparing a reloaded reminder with a fresh one also
// covers the sound, action and icon.
LocalNotification reminder(std::string title, TimePoint at) {
    LocalNotification n;
    n.title = std::move(title);
    n.body = "The balloon is waiting";
    n.fireDate = at;
    n.soundName = "notification.mp3";
    n.hasAction = true;
    n.actionLabel = "ok";
    n.largeIcon = "NativePlugins.png";
    return n;
}

// A data folder, a clock the test moves, and a stub notify-send first on PATH; the session bus
// is there or not as the test says.
class DesktopReminders : public ::testing::Test {
protected:
    // Both variables start out unset, so the desktop session the tests run in cannot lend them a
    // bus. A test that wants one sets the address itself.
    DesktopReminders()
        : notifier(bin.path(), "notify-send"),
          path("PATH", bin.path().string() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "")),
          bus("DBUS_SESSION_BUS_ADDRESS", std::nullopt), runtime("XDG_RUNTIME_DIR", std::nullopt) {}

    std::unique_ptr<DesktopLocalNotifications> start() {
        // The clock reads the fixture's member at each call, so moving now also affects a service
        // that is already running.
        return std::make_unique<DesktopLocalNotifications>(data.path(), launcher, [this] { return now; });
    }

    TimePoint now = TimePoint(std::chrono::seconds(1766548800));
    TempDir data;
    TempDir bin;
    StubProgram notifier;
    ScopedEnv path;
    ScopedEnv bus;
    ScopedEnv runtime;
    ProcessLauncher launcher;
};

TEST_F(DesktopReminders, scheduleSurvivesARestartAndCancelEmptiesIt) {
    {
        auto first = start();
        first->schedule(reminder("old", now + 1h));
        // Empties the schedule but does not close it: the two reminders added afterwards are the
        // ones found after the restart.
        first->cancelAll();
        first->schedule(reminder("day1", now + 24h));
        first->schedule(reminder("day4", now + 96h));
    }
    auto second = start();
    ASSERT_EQ(second->scheduled().size(), 2u);
    EXPECT_EQ(second->scheduled()[0], reminder("day1", now + 24h)) << "every field is kept";
    EXPECT_EQ(second->scheduled()[1].title, "day4");
    EXPECT_TRUE(second->takeRemindersDueWhileClosed().empty());
}

TEST_F(DesktopReminders, remindersThatCameDueWhileClosedAreHandedOutOnceAtTheNextStart) {
    {
        auto first = start();
        // Scheduled out of order on purpose, so that the oldest-first result cannot simply be the
        // order of insertion.
        first->schedule(reminder("day4", now + 96h));
        first->schedule(reminder("day1", now + 24h));
        first->schedule(reminder("day7", now + 168h));
    }
    // 100 h is past the reminders at 24 h and 96 h but not the one at 168 h, hence two due.
    now += 100h;
    {
        auto second = start();
        auto due = second->takeRemindersDueWhileClosed();
        ASSERT_EQ(due.size(), 2u);
        EXPECT_EQ(due[0].title, "day1") << "oldest first";
        EXPECT_EQ(due[1].title, "day4");
        EXPECT_TRUE(second->takeRemindersDueWhileClosed().empty()) << "handed out once";
        second->cancelAll(); // the game re-schedules its ladder at every start
    }
    // Shows that both the handing out and the cancelling were saved, not just held in memory.
    auto third = start();
    EXPECT_TRUE(third->takeRemindersDueWhileClosed().empty());
    EXPECT_TRUE(third->scheduled().empty());
}

TEST_F(DesktopReminders, dueWhileRunningGoesToTheNotificationServiceWhenOneRuns) {
    // The socket need not exist: an address that is set is enough for the notifier to be launched,
    // and here that is the stub.
    ScopedEnv session("DBUS_SESSION_BUS_ADDRESS", std::string("unix:path=/nonexistent/bus"));
    auto running = start();
    // The title starts with a dash, so the "--" expected below is what keeps it from being read as
    // an option.
    running->schedule(reminder("-day1", now + 24h));
    running->poll();
    launcher.waitAll();
    EXPECT_TRUE(notifier.calls().empty()) << "not due yet";
    // The clock now equals the fire date exactly, and that already counts as due.
    now += 24h;
    running->poll();
    launcher.waitAll();
    launcher.poll();
    EXPECT_EQ(notifier.calls(),
              (std::vector<std::vector<std::string>>{{"--app-name=Updraft", "--", "-day1", "The balloon is waiting"}}));
    EXPECT_TRUE(running->scheduled().empty());
    running.reset();
    EXPECT_TRUE(start()->takeRemindersDueWhileClosed().empty()) << "shown once, not again at the next start";
}

TEST_F(DesktopReminders, dueWithNoServiceOrAFailedOneIsKeptForTheNextStart) {
    {
        auto running = start();
        running->schedule(reminder("no bus", now + 1h));
        now += 2h;
        running->poll(); // no session bus: nothing can show it
        EXPECT_TRUE(notifier.calls().empty());
    }
    {
        ScopedEnv session("DBUS_SESSION_BUS_ADDRESS", std::string("unix:path=/nonexistent/bus"));
        // Takes the place of the fixture's stub under the same name and exits with 1, so the
        // launch works but the showing fails.
        StubProgram failingNotifier(bin.path(), "notify-send", 1);
        auto running = start();
        // Takes out the reminder kept from the first block, which leaves only the refused one for
        // the last check.
        EXPECT_EQ(running->takeRemindersDueWhileClosed().size(), 1u);
        running->schedule(reminder("refused", now + 1h));
        now += 2h;
        updraft::test::LogCapture log;
        running->poll();
        // The failure is known only when the notifier has exited, so the log is read after this.
        launcher.waitAll();
        EXPECT_TRUE(log.contains("kept for the next start"));
    }
    auto next = start();
    auto due = next->takeRemindersDueWhileClosed();
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due[0].title, "refused");
}

TEST_F(DesktopReminders, damagedScheduleIsSetAsideNotFatal) {
    {
        std::ofstream out(data / "reminders.json");
        // The outer brace is never closed and the title is a number, so this cannot be read as a
        // schedule.
        out << "{\"scheduled\": [{\"title\": 3}]";
    }
    updraft::test::LogCapture log;
    auto running = start();
    EXPECT_TRUE(log.contains("is damaged"));
    EXPECT_TRUE(std::filesystem::exists(data / "reminders.json.damaged"));
    running->schedule(reminder("day1", now + 24h));
    running->poll(); // the frame's changes are kept
    // The first service is still alive here, so the reminder was saved by poll() and not on
    // destruction.
    EXPECT_EQ(start()->scheduled().size(), 1u);
}

} // namespace
