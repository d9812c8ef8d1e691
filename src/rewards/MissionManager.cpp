/*
 * Counts the rows passed in a week and turns the count into a step of the multiplier ladder.
 * getSaveInfo must run first: it compares the stored week with today, clears the saved count when
 * the week is new, and loads it. addRow then changes only memory, so rows are lost unless
 * saveRowCount follows. missionLevels must be filled beforehand, because the step lookups throw on
 * an empty ladder.
 */
#include "MissionManager.h"

#include "course/ContentReader.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/io/Preferences.h"

#include <chrono>

namespace updraft {

namespace {
constexpr const char* rowCountKey = "MissionRowCount";
constexpr const char* savedDateKey = "LastSavedDate";
} // namespace

void MissionManager::getSaveInfo() {
    weeklyRows = getWeeklyRowCount();
    checkMultiplier();
}

void MissionManager::addRow() {
    weeklyRows += 1;
    checkMultiplier();
    animateRows();
}

void MissionManager::saveRowCount() {
    Preferences& prefs = Preferences::device();
    prefs.setInt(rowCountKey, weeklyRows);
    prefs.save();
}

void MissionManager::checkMultiplier() {
    // Checked access: a scene without a ladder stops here rather than reading past the list.
    const size_t steps = missionLevels.size();
    // Below the first step missionIndex is left untouched.
    if (weeklyRows < missionLevels.at(0).numberOfRows) return;
    if (weeklyRows >= missionLevels.back().numberOfRows) {
        missionIndex = static_cast<int32_t>(steps - 1);
        return;
    }
    // Climbs while the following step is also reached. With steps at 10, 20 and 40 rows, a count
    // of 25 stops at index 1, since 25 is below 40.
    size_t i = 0;
    while (i + 1 < steps && weeklyRows >= missionLevels[i + 1].numberOfRows) ++i;
    missionIndex = static_cast<int32_t>(i);
}

void MissionManager::animateRows() {
    float multiplier = missionLevels.at(static_cast<size_t>(missionIndex)).multiplier;
    // -1 marks that no multiplier has been noted yet.
    if (oldMultiplier == -1 || oldMultiplier != multiplier) oldMultiplier = multiplier;
}

int32_t MissionManager::getWeeklyRowCount() {
    Preferences& prefs = Preferences::device();
    // The check stores the new week as it answers, so a second call would say "same week". The
    // count has to be cleared on this first answer.
    if (!checkIfSameWeek()) {
        prefs.setInt(rowCountKey, 0);
        prefs.save();
    }
    return prefs.hasKey(rowCountKey) ? prefs.getInt(rowCountKey) : 0;
}

int32_t MissionManager::getRows() const {
    size_t last = missionLevels.size() - 1;
    // Clamped to the last step. With steps at 10, 20 and 40, index 1 and 25 rows leave 15 to go,
    // while 45 rows at the last step give -5.
    size_t next = missionIndex < 0 ? 0 : std::min(static_cast<size_t>(missionIndex) + 1, last);
    return missionLevels.at(next).numberOfRows - weeklyRows;
}

float MissionManager::getMultiplier() const {
    size_t index = missionIndex < 0 ? 0 : std::min<size_t>(static_cast<size_t>(missionIndex), missionLevels.size() - 1);
    return missionLevels.at(index).multiplier;
}

MissionManager* MissionManager::createWithGameLadder() {
    try {
        // Loaded before the object is created, so a bad file leaves no empty manager in the scene.
        std::vector<MissionLevelData> ladder = MissionLevelData::load();
        auto& missions = GameObject::create("MissionManager").addComponent<MissionManager>();
        missions.missionLevels = std::move(ladder);
        return &missions;
    } catch (const ContentError& error) {
        logLine(std::string("weekly missions off: ") + error.what());
        return nullptr;
    }
}

int MissionManager::weekStartDay(const CalendarDate& date) {
    using namespace std::chrono;
    const year_month_day day{year{date.year}, month{static_cast<unsigned>(date.month)},
                             std::chrono::day{static_cast<unsigned>(date.day)}};
    const unsigned sinceSunday = weekday{sys_days{day}}.c_encoding(); // Sunday = 0
    // Wednesday the 15th gives 15 - 3 = 12, and Wednesday the 1st gives -2. The value is not
    // carried into the previous month.
    return date.day - static_cast<int>(sinceSunday);
}

bool MissionManager::checkIfSameWeek() {
    Preferences& prefs = Preferences::device();
    // Must be read before setString below replaces it.
    const std::string stored = prefs.getString(savedDateKey, "-1/-1/-1");
    const CalendarDate saved = parseCalendarDate(&stored);
    const CalendarDate now = today();
    const int start = weekStartDay(now);
    // The start day is paired with today's month, so a month that turns in midweek no longer
    // matches and begins a new count.
    prefs.setString(savedDateKey, CalendarDate{start, now.month, now.year}.text());
    prefs.save();
    const bool same = saved.month == now.month && saved.day == start && saved.year == now.year;
    logLine("MissionManager: stored week " + std::to_string(saved.day) + " " + std::to_string(saved.month) + " " +
            std::to_string(saved.year) + ", month " + std::to_string(now.month) + ", \"" + stored + "\", same week " +
            (same ? "true" : "false"));
    return same;
}

} // namespace updraft
