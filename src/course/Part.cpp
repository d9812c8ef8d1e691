/*
 * Refills one course section: old obstacles out, clouds reset, then every second row filled by the
 * section's parity. The plan switch, which turns itself off when the balloon leaves it, is
 * switched on again last.
 */
#include "Part.h"

#include "boot/VeloraGame.h"
#include "course/RandomPick.h"
#include "course/SpawnPoint.h"
#include "platform/core/GameObject.h"
#include "run/GameManager.h"

namespace updraft {

namespace {

float runScore() { return GameManager::Instance ? GameManager::Instance->score : 0; }

// The score the last revived run was continued with (carried across the reload).
float revivedScore() { return VeloraGame::revivedScore; }

} // namespace

void Part::generate(const std::string& obstacle, const std::vector<Patterns>& patterns) {
    empty();
    if (parallax) parallax->resetClouds();
    const float score = runScore();
    for (size_t i = 0; i < spawnPoints.size(); ++i) {
        // Nothing in this test changes during the loop, so it decides at i = 0, before any row is
        // filled or flag reset.
        if ((score == 0 || score == revivedScore()) && partNumber == 2) {
            palnSwitch->setActive(true);
            return;
        }
        // Section 3 fills indices 1, 3, 5; an even section fills 0, 2, 4.
        if ((i & 1u) == (static_cast<uint32_t>(partNumber) & 1u)) {
            spawnPoints[i]->generate(obstacle, randomElement(patterns));
        }
        spawnPoints[i]->resetFlag();
    }
    if (!(partNumber == 3 && score == 0)) palnSwitch->setActive(true);
}

void Part::empty() {
    for (const Ref<SpawnPoint>& spawnPoint : spawnPoints) {
        spawnPoint->destroyChildren();
        // Destruction waits for the end of the frame, so the list is cleared now to keep
        // SectionLook::wear off the old obstacles.
        spawnPoint->obstacles.clear();
    }
}

} // namespace updraft
