#pragma once

#include "course/LevelDesign.h"
#include "platform/core/Singleton.h"

#include <optional>
#include <string>

namespace updraft {

// Records how a run of the game scene ended: the longest flame press, the row and obstacle
// that ended it, the score and the play time; reports them at game over. One per load of
// "Game3": recording starts at the run's first plan switch, so a revived run (a fresh scene)
// records again only after its own.
class MyAnalyticsManager : public SceneSingleton<MyAnalyticsManager> {
public:
    float maxTimePressed = 0; // seconds
    // The row's pattern of the fatal obstacle; none when the run did not end on one.
    std::optional<Patterns> pattern;
    std::string obstacle; // the obstacle's prefab name
    float score = 0;
    float gameTime = 0; // seconds of play
    bool on = false;

    void start() override;

    // A finished flame press, in seconds.
    void setPressTime(float timePressed);
    void setDeath(const std::string& obstacleName, const Patterns& rowPattern, float deathScore, float deathGameTime);
    // The game-over report to the engine's analytics ("gameOver") and, when asked, mirrored
    // to event analytics as five "end_level" events.
    void sendAnalytics(bool mirrorToEventAnalytics);
};

} // namespace updraft
