#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace updraft {

// Which side of the screen a spawn point's row grows towards.
enum class Side : int32_t { Left = 0, Right = 1 };

// A row shape: which slots hold an obstacle, how far apart the slots are, and how often the
// pattern is drawn.
struct Patterns {
    float distanceBetweenObstacles = 0;
    int32_t probability = 0;
    std::vector<bool> exist;

    int32_t numberOfObstacles() const {
        int32_t n = 0;
        for (bool e : exist) n += e ? 1 : 0;
        return n;
    }
};

// One difficulty level of the course and the balloon's tuning while it lasts.
struct Level {
    float score = 0;
    int32_t rowCount = 0;
    float balloonSpeed = 0;
    float maxVelocity = 0;
    float glowSpeed = 0;
    float maxGlowSize = 0;
    std::vector<std::string> obstacles;      // obstacle prefab names
    std::vector<Patterns> patterns;
    std::vector<Patterns> patternProbabilities; // filled by PartsManager::setPatterns
};

// The authored level list; the index is the level number.
struct LevelDesign {
    std::vector<Level> levels;
};

} // namespace updraft
