#include "DeathZone.h"

#include "platform/physics/Collider2D.h"
#include "platform/render/Camera.h"
#include "run/Balloon.h"
#include "run/GameManager.h"
#include "run/SoundManager.h"

namespace updraft {

void DeathZone::fixedUpdate() {
    if (!view) return;
    Vec3 p = transform().position();
    float y = view->viewBounds().y - centreBelowView;
    if (p.y != y) transform().setPosition({p.x, y, p.z});
}

void DeathZone::onTriggerEnter2D(Collider2D& other) {
    if (other.tag() != "Player") return;
    GameManager* game = GameManager::Instance;
    if (!game) return;
    // A balloon that is already dead has had its game over: the camera's shake can carry the
    // zone off and back over it, and a second game over would credit the run's gems again.
    if (game->balloon && game->balloon->dead) return;
    // Unlike an obstacle contact, the game over comes before the death here.
    game->gameOver();
    if (game->balloon) game->balloon->die();
    if (SoundManager::Instance) SoundManager::Instance->playCrash();
}

} // namespace updraft
