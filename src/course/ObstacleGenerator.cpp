/*
 * Fills the spawn points of a section with one obstacle prefab when the object starts. Each
 * filling first destroys the children of its spawn points, so a repeated generate() does not stack
 * rows, and gives each filled row its own random pattern.
 */
#include "ObstacleGenerator.h"

#include "course/Obstacle.h"
#include "course/RandomPick.h"
#include "course/SpawnPoint.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider2D.h"
#include "run/GameManager.h"

#include <stdexcept>

namespace updraft {

void ObstacleGenerator::start() {
    left = true;
    generate();
}

void ObstacleGenerator::generate() {
    empty();
    const float score = GameManager::Instance ? GameManager::Instance->score : 0;
    for (size_t i = 0; i < spawnPoints.size(); ++i) {
        // Only this row is left out, and the flip of `left` with it; without a GameManager the
        // score counts as 0.
        if (i == 2 && score == 0 && partNumber == 2) continue;
        spawnPoints[i]->generate(cloud, randomElement(patterns));
        left = !left;
    }
    if (palnSwitch) palnSwitch->setActive(true);
}

void ObstacleGenerator::empty() {
    for (const Ref<SpawnPoint>& spawnPoint : spawnPoints) spawnPoint->destroyChildren();
}

void ObstacleGenerator::onTriggerExit2D(Collider2D& other) {
    if (other.tag() != "Obstacle") return;
    Obstacle* obstacle = other.gameObject().getComponent<Obstacle>();
    if (!obstacle)
        throw std::logic_error("\"" + other.gameObject().name() + "\" is tagged Obstacle but has no Obstacle");
    obstacle->replay();
}

} // namespace updraft
