#include "Part.h"

#include "course/RandomPick.h"
#include "course/SpawnPoint.h"
#include "platform/core/GameObject.h"
#include "run/GameManager.h"

namespace updraft {

namespace {

float runScore() {
    return GameManager::Instance ? GameManager::Instance->score : 0;
}

// The score a continued (revived) run restarted with. The app singleton carries it across the
// reload; until it exists, no run is ever continued and 0 stands in for it.
float revivedScore() {
    return 0;
}

} // namespace

void Part::generate(const std::string& obstacle, const std::vector<Patterns>& patterns) {
    empty();
    if (parallax) parallax->resetClouds();
    const float score = runScore();
    for (size_t i = 0; i < spawnPoints.size(); ++i) {
        if ((score == 0 || score == revivedScore()) && partNumber == 2) {
            palnSwitch->setActive(true);
            return;
        }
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
        spawnPoint->obstacles.clear();
    }
}

} // namespace updraft
