#pragma once

#include "MissionLevelData.h"

#include "platform/core/Component.h"
#include "run/CalendarDate.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace updraft {

// The weekly mission ladder: rows passed during the current calendar week (Sunday to Saturday,
// restarted as well on the first day of a month) are counted under "MissionRowCount", and the
// count climbs the steps of missionLevels. The host calls every operation: it loads the week
// with getSaveInfo, counts each passed row with addRow and keeps the count with saveRowCount;
// the component does nothing on its own.
class MissionManager : public Component {
public:
    int32_t missionIndex = 0; // the highest step reached
    int32_t weeklyRows = 0;
    std::vector<MissionLevelData> missionLevels; // set by the scene, ascending rows
    float oldMultiplier = -1;                    // the multiplier animateRows last noted
    // The device's local date; tests set another.
    std::function<CalendarDate()> today = CalendarDate::today;

    void getSaveInfo();
    void addRow();
    void saveRowCount();
    void checkMultiplier();
    void animateRows();
    int32_t getWeeklyRowCount();
    // Rows still needed for the next step: 0 or negative once the last step is reached.
    int32_t getRows() const;
    float getMultiplier() const;
    // Stores the start of this week and answers whether the stored one was the same.
    bool checkIfSameWeek();

    // A manager on an object of its own with the game's ladder (data/missions.json); none, and a
    // log line, when that file is bad, so the week's count is left alone.
    static MissionManager* createWithGameLadder();

    // The day of the month of the Sunday that began the week of `date`: 0 or negative when that
    // Sunday lies in the month before.
    static int weekStartDay(const CalendarDate& date);
};

} // namespace updraft
