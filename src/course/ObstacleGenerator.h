#pragma once

#include "course/LevelDesign.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"

#include <string>
#include <vector>

namespace updraft {

class SpawnPoint;

// A self-contained filling for one section: when it starts it fills all its spawn points with
// one fixed obstacle prefab, and it sends obstacles that leave its trigger back to their
// spawn point. The course generator (PartsManager) does not use it.
class ObstacleGenerator : public Component {
public:
    int32_t partNumber = 0; // 2 has a start rule
    std::string cloud;      // obstacle prefab name used for every spawn point
    std::vector<Ref<SpawnPoint>> spawnPoints;
    std::vector<Patterns> patterns;
    Ref<GameObject> palnSwitch; // switched on after filling
    bool left = false;          // flipped after every filled spawn point; nothing reads it

    void start() override;
    void onTriggerExit2D(Collider2D& other) override;

    // Fills every spawn point (skipping index 2 of section 2 at a score of 0), each with its
    // own random pattern, then switches palnSwitch on.
    void generate();
    // Destroys every child of every spawn point (their obstacle lists are left as they are).
    void empty();
};

} // namespace updraft
