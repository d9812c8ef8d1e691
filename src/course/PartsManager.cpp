#include "PartsManager.h"

namespace updraft {

void PartsManager::start() {
    if (levelDesignInfo) levels = levelDesignInfo->levels;
}

void PartsManager::startGeneration() {}
void PartsManager::setPatterns() {}
void PartsManager::levelSeclection() {}
void PartsManager::moveParts() {}

} // namespace updraft
