/*
 * Fills one obstacle row from a pattern, counts the row when the player's collider leaves its
 * trigger, and clears or re-enables it later. The copies made by generate go into the obstacles
 * list, which removeCollision and returnCollision walk afterwards. The playerPassed flag lets a
 * single exit count until resetFlag lowers it again.
 */
#include "SpawnPoint.h"

#include "course/Obstacle.h"
#include "platform/core/GameObject.h"
#include "platform/core/Prefabs.h"
#include "platform/physics/Collider2D.h"
#include "run/GameManager.h"
#include "run/SoundManager.h"

namespace updraft {

void SpawnPoint::start() {
    hadNearMiss = false;
    obstacles.clear();
}

void SpawnPoint::generate(const std::string& obstacle, const Patterns& pattern) {
    myPattern = pattern;
    myObstacleName = obstacle;
    Vec3 p = transform().position();
    float d = pattern.distanceBetweenObstacles;
    for (size_t k = 0; k < pattern.exist.size(); ++k) {
        if (!pattern.exist[k]) continue;
        // Slot 2 lies on the spawn point itself: with a distance of 3, slots 0 to 4 of a Right row
        // land at -6, -3, 0, 3 and 6 from it.
        float offset = d * (static_cast<float>(k) - 2);
        if (side != Side::Left && side != Side::Right) {
            obstacles.emplace_back();
            continue;
        }
        GameObject& copy = Prefabs::instantiate(obstacle, &transform());
        copy.transform().setPosition({side == Side::Right ? p.x + offset : p.x - offset, p.y, p.z});
        copy.transform().setRotation(transform().rotation());
        Obstacle* placed = copy.getComponent<Obstacle>();
        if (side == Side::Right) {
            if (placed) placed->speed = -placed->speed;
        } else {
            copy.transform().setLocalScale({-1, 1, 1});
        }
        obstacles.emplace_back(placed);
    }
}

void SpawnPoint::select(const std::string& obstacle, const Patterns& pattern) { generate(obstacle, pattern); }

void SpawnPoint::onTriggerExit2D(Collider2D& other) {
    // The flag is tested too, as the same collider can leave the trigger more than once.
    if (other.tag() != "Player" || playerPassed) return;
    playerPassed = true;
    if (GameManager::Instance) GameManager::Instance->addRow();
    if (SoundManager::Instance) SoundManager::Instance->playPassedLine();
}

void SpawnPoint::resetFlag() {
    playerPassed = false;
    hadNearMiss = false;
}

void SpawnPoint::destroyChildren() {
    // Destruction waits for the end of the frame, so the child count holds during the loop.
    Transform& row = transform();
    for (size_t c = 0; c < row.childCount(); ++c) destroy(row.child(c).gameObject());
}

void SpawnPoint::removeCollision() {
    for (Ref<Obstacle>& placed : obstacles) destroy(placed->gameObject());
    // Cleared so that returnCollision no longer reaches objects that are on their way out.
    obstacles.clear();
}

void SpawnPoint::returnCollision() {
    for (Ref<Obstacle>& placed : obstacles)
        if (Collider2D* collider = placed->myCollider) collider->setEnabled(true);
}

} // namespace updraft
