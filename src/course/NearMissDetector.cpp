/*
 * Pays a bonus when an obstacle's collider leaves the balloon's trigger while the balloon is
 * alive. The exit handler climbs from the collider to the row's SpawnPoint, whose hadNearMiss flag
 * limits the row to one payment, then sets the texts, adds the gems and starts the optional
 * effects. A chain of two tweens blanks the texts again.
 */
#include "NearMissDetector.h"

#include "course/NearMissFlourish.h"
#include "course/SpawnPoint.h"
#include "localisation/LanguageManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider2D.h"
#include "platform/render/WorldText.h"
#include "platform/tween/Tween.h"
#include "run/AchievementManager.h"
#include "run/Balloon.h"
#include "run/CanvasScript.h"
#include "run/GameManager.h"

#include <string>

namespace updraft {

void NearMissDetector::start() {
    scoreText->setSortingOrder(textSortingOrder);
    messageText->setSortingOrder(textSortingOrder);
    showTextAnimation();
}

void NearMissDetector::onTriggerExit2D(Collider2D& other) {
    GameManager* game = GameManager::Instance;
    if (!game || (game->balloon && game->balloon->dead) || other.tag() != "Obstacle") return;
    // The collider sits on an obstacle's skin; the obstacle's root hangs under its row.
    Transform* root = other.transform().parent();
    Transform* row = root ? root->parent() : nullptr;
    SpawnPoint* spawnPoint = row ? row->gameObject().getComponent<SpawnPoint>() : nullptr;
    if (!spawnPoint || spawnPoint->hadNearMiss) return;
    spawnPoint->hadNearMiss = true;

    // Without an achievements object the bonus is 0, but the row is still marked and the message
    // reads "+0".
    const int32_t bonus = game->achievements ? game->achievements->nearMissScoreBonus : 0;
    std::string shown = "+";
    shown += std::to_string(bonus);
    scoreText->setText(std::move(shown));
    messageText->setText(LanguageManager::text("hud.nearMiss", "Near Miss"));
    game->addGem(static_cast<float>(bonus));
    ++nearMisses;
    showTextAnimation();
    if (flourish) flourish->play();
    logDebug("near miss paid in frame " + std::to_string(Time::frameCount()));
    if (game->canvas) game->canvas->animateGems();
}

// Both tweens run from scale 1 to scale 1, so they act as a timer: 0.4 s plus 0.4 s, then
// hideText. start() also runs this, which clears whatever texts the scene began with.
void NearMissDetector::showTextAnimation() {
    Transform& holder = messageHolder->transform();
    holder.setLocalScale({1, 1, 1});
    Ref<NearMissDetector> self(this);
    Tween::scaleTo(holder, {1, 1, 1}, messageStepSeconds).onComplete([self, &holder] {
        if (!self) return;
        Tween::scaleTo(holder, {1, 1, 1}, messageStepSeconds).onComplete([self] {
            if (self) self->hideText();
        });
    });
}

void NearMissDetector::hideText() {
    messageText->setText("");
    scoreText->setText("");
}

} // namespace updraft
