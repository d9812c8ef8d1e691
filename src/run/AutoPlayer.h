#pragma once

#include "platform/core/Math.h"
#include "platform/core/Singleton.h"

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace updraft {

class Balloon;
class Collider2D;

// What one bot run came to, printed as one JSON line.
struct AutoPlayResult {
    int64_t score = 0;
    int64_t gems = 0;
    int32_t rows = 0;
    int32_t level = 0;
    double seconds = 0;
    int32_t multiplier = 1; // the highest long-press multiplier of the run
    int32_t nearMisses = 0; // near misses paid in the run
    std::string ending;     // "obstacle", "deathzone" or "timeout"
    std::string toJson() const;
};

// A bot for tools and tests: presses play, then holds the touch while the row above the
// balloon is clear (obstacles predicted along their motion) and lets go otherwise. After each
// run it reports the result and starts the next one from a fresh "Game3". Survives scene loads.
class AutoPlayer : public PersistentSingleton<AutoPlayer> {
public:
    int runsWanted = 1;
    double maxRunSeconds = 600;                            // a run that lasts longer than this ends as "timeout"
    int horizonFrames = 100;                               // how far ahead the bot looks, in frames
    float margin = 0.12f;                                  // kept around the balloon, world units
    std::function<void(const AutoPlayResult&)> onRunEnded; // default: a JSON line on stdout

    int runsFinished() const { return finished; }

    void awake() override;
    void update() override;

private:
    // What the bot knows of the balloon when it decides.
    struct Plan {
        float velocity = 0, step = 0, cap = 0, gravityDrop = 0;
        int holdFrames = 0;
        Rect box;
    };
    struct Moving {
        Rect box;
        float vx = 0;
    };
    static void obstacleColliders(std::vector<Collider2D*>& found);
    static Rect balloonBox(const Balloon& balloon);
    float firstContact(const Plan& plan, bool holdFirst, const std::vector<Moving>& obstacles) const;
    bool shouldHold(const Plan& plan);
    // Where an obstacle's centre was in the last frame, or null.
    const float* lastCentreOf(const Collider2D* collider) const;
    void setHeld(bool held);
    void finishRun(const std::string& ending);

    int finished = 0;
    bool holding = false;
    bool reported = false;
    int armFrames = 0;
    int32_t highestMultiplier = 1;
    double deadSince = -1;
    // Lists every frame fills again, kept so that the bot's frames allocate nothing.
    std::vector<Collider2D*> courseObstacles;                                 // this frame's, see obstacleColliders
    std::vector<Moving> nearObstacles;                                        // shouldHold's
    std::vector<std::pair<const Collider2D*, float>> lastCentres, centresNow; // sorted by collider
    std::unordered_map<const Collider2D*, float> speedX;
};

} // namespace updraft
