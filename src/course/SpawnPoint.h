#pragma once

#include "course/LevelDesign.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"

#include <string>
#include <vector>

namespace updraft {

class Obstacle;

// The anchor of one obstacle row. Filling it turns a pattern into copies of one obstacle
// prefab, placed side by side along the row as children of the spawn point. Its trigger
// counts the row as passed once per filling, when the balloon ("Player") leaves it.
class SpawnPoint : public Component {
public:
    Side side = Side::Left;
    Patterns myPattern;         // the pattern of the last filling
    std::string myObstacleName; // the prefab name of the last filling
    bool playerPassed = false;
    bool hadNearMiss = false;
    std::vector<Ref<Obstacle>> obstacles; // placed since the list was last cleared

    void start() override;
    void onTriggerExit2D(Collider2D& other) override;

    // Places one obstacle of prefab `obstacle` for every true slot of `pattern`: slot k at
    // (k - 2) x distanceBetweenObstacles from the spawn point, towards larger x for Right
    // (speed negated) and smaller x for Left (mirrored). Appends to `obstacles`.
    void generate(const std::string& obstacle, const Patterns& pattern);
    void select(const std::string& obstacle, const Patterns& pattern);
    void resetFlag();
    void removeCollision();
    void returnCollision();
    // Destroys every child object (the placed obstacles) at the end of the frame; the
    // obstacles list is left as it is.
    void destroyChildren();
};

} // namespace updraft
