#pragma once

#include "course/LevelDesign.h"
#include "platform/core/Component.h"

#include <vector>

namespace updraft {

class GameObject;

// The course generator: keeps the stacked sections (highest first), fills them from the level
// design and lifts the lowest one on top whenever the balloon leaves a plan switch.
class PartsManager : public Component {
public:
    std::vector<GameObject*> parts;
    int32_t rowCount = 0;
    int32_t previousLevelRows = 0;
    const LevelDesign* levelDesignInfo = nullptr;
    std::vector<Level> levels;

    void start() override;

    void startGeneration();
    void setPatterns();
    void levelSeclection();
    void moveParts();
};

} // namespace updraft
