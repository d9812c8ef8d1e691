/*
 * Moves the cloud by a share of the balloon's vertical velocity each frame; the start is
 * remembered in local coordinates, so reset returns it to its place under its parent even if the
 * parent has moved.
 */
#include "Cloud.h"

#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/physics/RigidBody2D.h"
#include "run/Balloon.h"
#include "run/GameManager.h"

namespace updraft {

void Cloud::start() { initPosition = transform().localPosition(); }

void Cloud::update() {
    GameManager* game = GameManager::Instance;
    if (!game || !game->playing || !game->balloon || !game->balloon->rg) return;
    Vec3 p = transform().position();
    // With speed 0.1 and a climb of 5 units per second, the cloud rises 0.5 units per second.
    p.y += game->balloon->rg->velocity().y * speed * static_cast<float>(Time::deltaTime());
    transform().setPosition(p);
}

void Cloud::reset() { transform().setLocalPosition(initPosition); }

} // namespace updraft
