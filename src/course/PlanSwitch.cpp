#include "PlanSwitch.h"

#include "analytics/MyAnalyticsManager.h"
#include "course/PartsManager.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider2D.h"
#include "run/GameManager.h"

namespace updraft {

void PlanSwitch::onTriggerExit2D(Collider2D& other) {
    if (other.tag() != "Player") return;
    gameObject().setActive(false);
    // From this first recycle on, the analytics recorder keeps the details of a death.
    if (MyAnalyticsManager::Instance) MyAnalyticsManager::Instance->on = true;
    if (GameManager* game = GameManager::Instance; game && game->partsManager) game->partsManager->moveParts();
}

} // namespace updraft
