#pragma once

#include "course/LevelDesign.h"
#include "course/parallax.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"

#include <string>
#include <vector>

namespace updraft {

class SpawnPoint;

// One section of the stacked course. Its object carries the background sprite whose world
// bounds give the section's height; its spawn points are its obstacle rows, bottom to top;
// its plan switch is the trigger object that recycles the lowest section when the balloon
// leaves it.
class Part : public Component {
public:
    std::vector<Ref<SpawnPoint>> spawnPoints;
    int32_t partNumber = 0;          // its parity picks the rows filled; 2 and 3 have start rules
    Ref<GameObject> palnSwitch;      // carries a trigger collider and a PlanSwitch
    Ref<updraft::parallax> parallax; // the section's clouds (optional)

    // Empties the section, puts its clouds back and fills every spawn point of the section's parity with `obstacle`,
    // each with its own random pick from `patterns`, then switches the plan switch on. At the
    // start of a run (score 0 or the continued run's score) section 2 stays empty, and at a
    // score of 0 section 3 leaves its switch as it is.
    void generate(const std::string& obstacle, const std::vector<Patterns>& patterns);
    // Destroys every obstacle of the section (at the end of the frame).
    void empty();
};

} // namespace updraft
