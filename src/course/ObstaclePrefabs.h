#pragma once

#include "platform/core/Math.h"

#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace updraft {

// The template values of one obstacle kind.
struct ObstacleKind {
    const char* name;  // prefab name, used in the level design
    float speed;       // world units per second along the art's +x; negative: nose first (a
                       // Right row runs it negated and unmirrored, a Left row mirrored)
    const char* art;   // art used when the outline file has no entry for the kind
    Vec2 fallbackSize; // world size when there is no art at all
};

// The obstacle kinds in the order the climb meets them.
std::span<const ObstacleKind> obstacleKinds();
bool isObstacleKind(std::string_view name);

// The outline of one obstacle's art, in world units, centred on the sprite.
struct ObstacleShape {
    std::string art;           // "art/obstacles/plane.png"
    Vec2 size;                 // world size of the picture
    std::vector<Vec2> polygon; // collider corners, counter-clockwise
};
using ObstacleShapes = std::map<std::string, ObstacleShape, std::less<>>;

// Outline file format (data/obstacle_shapes.json):
//   {"Plane": {"art": "art/obstacles/plane.png", "size": [1.4, 0.6],
//              "polygon": [[-0.7, -0.1], [0.7, -0.2], ...]}, ...}
// Throws ContentError naming `source` and the faulty field.
ObstacleShapes parseObstacleShapes(std::string_view text, const std::string& source);

// The sorting order obstacle sprites are drawn with.
constexpr int obstacleSortingOrder = 0;

// Obstacle art faces +x (a plane's nose to the right): Left rows mirror it and fly left, Right
// rows fly right unmirrored.
//
// Registers one prefab per obstacle kind: a root carrying Obstacle (with the kind's speed) and
// a kinematic body, and its "MainSkin" variant child holding the sprite (drawn with the shared
// obstacle material, so the palette tints it) with, where the art has them, the kind's own
// coloured details over it ("Details", untinted), the polygon collider tagged "Obstacle" and a
// ComponentsHider that turns the collider off while no camera sees the obstacle. A
// kind without an outline gets a box the size of its sprite; missing art becomes a plain
// rectangle. Both are logged.
void registerObstaclePrefabs(const ObstacleShapes& shapes);
// The same with the outlines of data/obstacle_shapes.json; a missing or broken file is logged
// and every kind falls back to its box.
void registerObstaclePrefabs();

} // namespace updraft
