#include "MyAnalyticsManager.h"

#include "analytics/AnalyticsManager.h"
#include "platform/services/Services.h"

#include <algorithm>

namespace updraft {

void MyAnalyticsManager::start() {
    maxTimePressed = 0;
    on = false;
}

void MyAnalyticsManager::setPressTime(float timePressed) {
    if (!on) return;
    maxTimePressed = std::max(maxTimePressed, timePressed);
}

void MyAnalyticsManager::setDeath(const std::string& obstacleName, const Patterns& rowPattern, float deathScore,
                                  float deathGameTime) {
    if (!on) return;
    obstacle = obstacleName;
    pattern = rowPattern;
    score = deathScore;
    gameTime = deathGameTime;
}

void MyAnalyticsManager::sendAnalytics(bool mirrorToEventAnalytics) {
    if (!pattern) return;
    const std::string pressTime = analyticsNumber(maxTimePressed);
    const std::string obstacles = std::to_string(pattern->numberOfObstacles());
    const std::string scoreText = analyticsNumber(score);
    const std::string timeText = analyticsNumber(gameTime);
    Services::current().engineAnalytics().customEvent("gameOver", {{"pressTime", pressTime},
                                                                   {"pattern", obstacles},
                                                                   {"obstacle", obstacle},
                                                                   {"score", scoreText},
                                                                   {"GameTime", timeText}});
    if (!mirrorToEventAnalytics || !AnalyticsManager::Instance) return;
    using P = CustomAnalyticsParameter;
    AnalyticsManager::Instance->sendEventAnalytics(CustomAnalyticsEvent::end_level, {{P::press_time, pressTime},
                                                                                     {P::pattern, obstacles},
                                                                                     {P::obstacle, obstacle},
                                                                                     {P::score, scoreText},
                                                                                     {P::game_time, timeText}});
}

} // namespace updraft
