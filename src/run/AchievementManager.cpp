#include "AchievementManager.h"

namespace updraft {

// The multiplier's rules arrive with the end-of-run work; until then a press counts at 1.
void achievementManager::countPressedTime() {}
void achievementManager::endLongPressCount() {}

} // namespace updraft
