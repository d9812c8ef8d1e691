#pragma once

#include "platform/core/Singleton.h"

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

namespace updraft {

class Collider2D;

// What one bot run came to, printed as one JSON line.
struct AutoPlayResult {
    int64_t score = 0;
    int64_t gems = 0;
    int32_t rows = 0;
    int32_t level = 0;
    double seconds = 0;
    int32_t multiplier = 1; // the highest long-press multiplier of the run
    std::string ending; // "obstacle", "deathzone" or "timeout"
    std::string toJson() const;
};

// A bot for tools and tests: presses play, then holds the touch while the row above the
// balloon is clear (obstacles predicted along their motion) and lets go otherwise. After each
// run it reports the result and starts the next one from a fresh "Game3". Survives scene loads.
class AutoPlayer : public PersistentSingleton<AutoPlayer> {
public:
    int runsWanted = 1;
    double maxRunSeconds = 900;  // a run that lasts longer than this ends as "timeout"
    float lookAhead = 0.5f;      // margin kept between the stopping point and the next row
    float clearance = 0.9f;      // half the balloon's width plus a safety margin
    float balloonAbove = 1.25f;  // the balloon's extent above and below its position
    float balloonBelow = 0.9f;
    std::function<void(const AutoPlayResult&)> onRunEnded; // default: a JSON line on stdout

    int runsFinished() const { return finished; }

    void awake() override;
    void update() override;

private:
    bool shouldHold(float balloonX, float balloonBottom, float balloonTop, float rise) const;
    void setHeld(bool held);
    void finishRun(const std::string& ending);

    float stepPerFrame = 0;
    int finished = 0;
    bool holding = false;
    bool reported = false;
    int armFrames = 0;
    int32_t highestMultiplier = 1;
    double deadSince = -1;
    std::unordered_map<const Collider2D*, float> lastCentreX;
    std::unordered_map<const Collider2D*, float> speedX;
};

} // namespace updraft
