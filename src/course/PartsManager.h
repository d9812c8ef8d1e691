#pragma once

#include "course/LevelDesign.h"
#include "platform/core/Component.h"

#include <vector>

namespace updraft {

class GameObject;
class Part;

// The course generator: keeps the stacked sections ordered from the highest to the lowest,
// fills them from the level design, lifts the lowest on top whenever the balloon leaves a plan
// switch, and raises GameManager's currentLevel once a level has lasted its rows.
class PartsManager : public Component {
public:
    std::vector<GameObject*> parts;               // sections, highest first; each carries a Part
    int32_t rowCount = 0;                         // 3 for every recycled section
    int32_t previousLevelRows = 0;                // rowCount at which the current level began
    const LevelDesign* levelDesignInfo = nullptr; // the level design asset
    std::vector<Level> levels;                    // taken from levelDesignInfo when it starts
    Ref<GameObject> startClouds;                  // the start screen's clouds (optional): off when
                                                  // the run starts above the atmosphere

    // Takes the levels, fills every section once, then builds the weighted pattern lists (so
    // the sections present at the start draw from the unweighted lists).
    void start() override;

    void startGeneration();
    // Appends every pattern `probability` times to its level's patternProbabilities.
    void setPatterns();
    // Advances at most one level when the current one has lasted its rows.
    void levelSeclection();
    // Lifts the lowest section onto the highest and refills it from the current level.
    void moveParts();

private:
    static Part& partOf(GameObject* section);
    // Gives a section just filled the look of the level that filled it, blended from the look
    // of the section below it (none: the same look).
    static void dress(GameObject* section, const Level& level, GameObject* below);
    const Level& currentLevel() const;
};

} // namespace updraft
