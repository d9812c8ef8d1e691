#pragma once

#include "course/ContentReader.h"
#include "course/LevelDesign.h"
#include "course/ObstaclePrefabs.h"
#include "platform/core/Time.h"
#include "run/GameManager.h"
#include "support/EngineHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace updraft::test {

// The obstacle outlines the course tests use: "Plane" with the real plane art and an outline,
// "Satellite" with an outline but missing art; every other kind has no entry.
inline std::filesystem::path testShapesFile() {
    return std::filesystem::path(__FILE__).parent_path() / "data" / "obstacle_shapes.json";
}

inline void registerTestObstacles() {
    static bool done = false;
    if (done) return;
    const std::string source = testShapesFile().string();
    registerObstaclePrefabs(parseObstacleShapes(ContentNode::readFile(testShapesFile(), source), source));
    done = true;
}

// "X" marks an obstacle, "." a gap.
inline Patterns pattern(float distance, int32_t probability, const std::string& slots) {
    Patterns p;
    p.distanceBetweenObstacles = distance;
    p.probability = probability;
    for (char c : slots) p.exist.push_back(c == 'X');
    return p;
}

inline Level level(int32_t rowCount, std::vector<std::string> obstacles, std::vector<Patterns> patterns) {
    Level l;
    l.rowCount = rowCount;
    l.balloonSpeed = 2;
    l.maxVelocity = 0.6f;
    l.glowSpeed = 8;
    l.maxGlowSize = 1;
    l.obstacles = std::move(obstacles);
    l.patterns = std::move(patterns);
    return l;
}

// A headless scene with a run controller and the test obstacles registered.
struct CourseWorld : ::testing::Test {
    EngineHarness h;
    GameManager* game = nullptr;

    void SetUp() override {
        registerTestObstacles();
        game = &h.object("GameManager").addComponent<GameManager>();
    }

    // Runs the start frame, then lets the world move as a run does, with the limits of the
    // game scene's view, 10.8 units wide.
    void startRun() {
        h.step();
        Time::setTimeScale(1);
        game->limitXLeft = -5.4f - 8;
        game->limitXRight = 5.4f + 8;
    }
};

} // namespace updraft::test
