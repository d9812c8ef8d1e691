/*
 * Collects the figures of a run and reports them when it is over. While the object is on, presses
 * raise a running maximum and a death stores its obstacle, pattern, score and time.
 * sendAnalytics() then sends all of them as one engine event and, on request, mirrors them through
 * AnalyticsManager. It reads only the stored values, so setDeath() has to come first.
 */
#include "MyAnalyticsManager.h"

#include "analytics/AnalyticsManager.h"
#include "platform/core/Settings.h"
#include "platform/services/Services.h"
#include "run/GameManager.h"

#include <algorithm>

namespace updraft {

void MyAnalyticsManager::start() {
    // The longest press starts again at zero, and recording stays off until the flag is set.
    maxTimePressed = 0;
    on = false;
}

void MyAnalyticsManager::setPressTime(float timePressed) {
    if (!on) return;
    // Presses of 0.4, 1.2 and 0.7 leave 1.2.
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
    // No death has been stored, so there is nothing to report.
    if (!pattern) return;
    // Switched off, nothing is recorded at all (event analytics never started either).
    if (!Settings::instance().getBool("analytics")) return;
    const std::string pressTime = analyticsNumber(maxTimePressed);
    // The pattern is reported as its number of obstacles, not by a name.
    const std::string obstacles = std::to_string(pattern->numberOfObstacles());
    const std::string scoreText = analyticsNumber(score);
    const std::string timeText = analyticsNumber(gameTime);
    EngineAnalytics::Values values{{"pressTime", pressTime},
                                   {"pattern", obstacles},
                                   {"obstacle", obstacle},
                                   {"score", scoreText},
                                   {"GameTime", timeText}};
    // The level as well, so that the backend's report can tell where in the course runs end.
    if (GameManager::Instance) values.emplace_back("level", std::to_string(GameManager::Instance->currentLevel));
    // One event carries all the values together; the level is among them only while a GameManager
    // exists.
    Services::current().engineAnalytics().customEvent("gameOver", values);
    // The pointer is tested because instance() would throw when no adapter exists.
    if (!mirrorToEventAnalytics || !AnalyticsManager::Instance) return;
    using P = CustomAnalyticsParameter;
    // Goes out as five end_level events with one parameter each, and without the level.
    AnalyticsManager::Instance->sendEventAnalytics(CustomAnalyticsEvent::end_level, {{P::press_time, pressTime},
                                                                                     {P::pattern, obstacles},
                                                                                     {P::obstacle, obstacle},
                                                                                     {P::score, scoreText},
                                                                                     {P::game_time, timeText}});
}

} // namespace updraft
