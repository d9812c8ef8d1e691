#pragma once

#include "platform/core/Math.h"
#include "platform/core/Singleton.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace updraft {

class Balloon;
class Obstacle;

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

// A bot for tools and tests that plays like a steady player: presses play, then every frame
// weighs a set of short plans (wait w frames, hold for h, let go) against the obstacles'
// measured motion, wrap-arounds included, and takes the plan that climbs highest and meets
// nothing, coming to rest outside every row. While no climbing plan is clear it waits below
// the row, but its patience runs out as a player's does: the longer it has not gained height,
// the less room it keeps around the balloon, so it ends up going for a tight gap rather than
// hovering. After each run it reports the result and starts the next one from a fresh
// "Game3". Survives scene loads.
class AutoPlayer : public PersistentSingleton<AutoPlayer> {
public:
    int runsWanted = 1;
    double maxRunSeconds = 600;       // a run that lasts longer than this ends as "timeout"
    int horizonFrames = 100;          // how far ahead the bot plans, in frames
    float margin = 0.12f;             // kept around the balloon while patient, world units
    float patienceSeconds = 1.5f;     // waiting without a gain in height before the margin shrinks
    float nerveLossPerSecond = 0.12f; // margin given up a second after that
    float boldestMargin = -0.3f;      // the least it keeps: it goes into the art's box corners
    // A player's limits: each row's speed and place misjudged by up to these (a fixed error a
    // row), and the finger following a decision this many frames later.
    float speedError = 0.05f;   // a share of the speed
    float positionError = 0.1f; // world units
    int reactionFrames = 3;
    std::function<void(const AutoPlayResult&)> onRunEnded; // default: a JSON line on stdout

    int runsFinished() const { return finished; }

    void awake() override;
    void update() override;

private:
    // What the bot knows of the balloon when it decides.
    struct Plan {
        float velocity = 0, step = 0, cap = 0, gravityDrop = 0;
        Rect box;
    };
    // An obstacle's box and its motion: x of the box at time t is `x + vx t`, until the
    // obstacle passes its wrap limit and re-enters from its spawn point.
    struct Moving {
        Rect box;
        float vx = 0;
        float wrapInSeconds = 1e9f; // when it reaches its wrap limit
        float respawnShift = 0;     // how far the box jumps then
    };
    struct Outcome {
        int contactFrame = 0; // 0: none
        float restHeight = 0; // height gained when the balloon has come to rest
    };
    // Both fill a list the bot keeps, so that a frame of play allocates nothing.
    static void rowObstacles(std::vector<Obstacle*>& found);
    static std::optional<Rect> outlineBox(const Obstacle& obstacle);
    static Rect balloonBox(const Balloon& balloon);
    void nearbyObstacles(const Plan& plan, std::vector<Moving>& near) const;
    Outcome simulate(const Plan& plan, int waitFrames, int holdFrames, const std::vector<Moving>& obstacles,
                     float keep) const;
    bool shouldHold(const Plan& plan);
    float currentMargin() const;
    void setHeld(bool held);
    void finishRun(const std::string& ending);

    int finished = 0;
    bool holding = false;
    bool reported = false;
    int armFrames = 0;
    int32_t highestMultiplier = 1;
    double deadSince = -1;
    std::deque<bool> decisions;             // held or not, oldest first, for the reaction time
    int plannedWait = 0, plannedHold = 0;   // what is left of the plan taken last frame
    float bestHeight = 0;                   // the balloon's highest y in this run
    float waitingSince = 0;                 // game time of the last gain in height
    std::vector<Obstacle*> courseObstacles; // this frame's, see rowObstacles
    std::vector<Moving> nearObstacles;      // this frame's, see nearbyObstacles
};

} // namespace updraft
