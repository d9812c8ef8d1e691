/*
 * Moves an obstacle along its row, sends it back to its spawn point once it passes the limit it is
 * heading for, and ends the run when it hits a living balloon. start() picks the skin, and setSkin
 * also refreshes myCollider, so the two stay in step. The parent transform is the spawn point:
 * replay() needs it, while the collision handler only reads analytics data from it.
 */
#include "Obstacle.h"

#include "analytics/MyAnalyticsManager.h"
#include "course/SpawnPoint.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Collision2D.h"
#include "platform/physics/PolygonCollider2D.h"
#include "run/Balloon.h"
#include "run/GameManager.h"
#include "run/SoundManager.h"

#include <stdexcept>

namespace updraft {

void Obstacle::start() {
    direction = {0, 0, 0};
    m_Transform = &transform();
    setSkin(mainSkin);
}

void Obstacle::update() {
    direction = {speed * static_cast<float>(Time::deltaTime()), 0, 0};
    // In its own space: turned by its rotation, not by its scale, so a mirrored (Left) row
    // still moves the way its speed says.
    transform().translate(Vec3(transform().transformDirection(direction.xy()), 0));
    GameManager* game = GameManager::Instance;
    if (!game) return;
    float x = transform().position().x;
    // Only the limit ahead counts, so an obstacle that starts beyond the opposite one can still
    // fly in. At speed 0 it is never sent back.
    if ((speed < 0 && x < game->limitXLeft) || (speed > 0 && x > game->limitXRight)) replay();
}

void Obstacle::replay() {
    Transform* spawnPoint = transform().parent();
    if (!spawnPoint) throw std::logic_error("obstacle \"" + gameObject().name() + "\" has no spawn point");
    transform().setPosition(spawnPoint->position());
}

void Obstacle::onCollisionEnter2D(Collision2D& collision) {
    GameManager* game = GameManager::Instance;
    if (!game || !collision.collider || collision.collider->tag() != "Player") return;
    // Further contacts after the first fatal one stop here, so a death is handled once.
    if (!game->balloon || game->balloon->dead) return;
    logLine("DEAD");
    game->balloon->die();
    if (SoundManager::Instance) SoundManager::Instance->playCrash();
    // The pattern, obstacle, score and time are recorded before gameOver() runs; a parent without
    // a SpawnPoint just leaves them unchanged.
    if (MyAnalyticsManager* analytics = MyAnalyticsManager::Instance; analytics && analytics->on)
        if (Transform* parent = transform().parent())
            if (auto* spawnPoint = parent->gameObject().getComponent<SpawnPoint>()) {
                analytics->pattern = spawnPoint->myPattern;
                analytics->obstacle = spawnPoint->myObstacleName;
                analytics->score = game->score;
                analytics->gameTime = game->time;
            }
    game->gameOver();
}

// All skins go off first, so at most the first entry with the wanted name is active afterwards. An
// unknown name throws with every skin already off.
void Obstacle::setSkin(const std::string& skinName) {
    for (SkinData& entry : skins)
        if (entry.skin) entry.skin->setActive(false);
    for (SkinData& entry : skins)
        if (entry.skinName == skinName && entry.skin) {
            entry.skin->setActive(true);
            getSkinCollider();
            return;
        }
    throw std::out_of_range("obstacle \"" + gameObject().name() + "\" has no skin \"" + skinName + "\"");
}

void Obstacle::getSkinCollider() { myCollider = gameObject().getComponentInChildren<PolygonCollider2D>(); }

} // namespace updraft
