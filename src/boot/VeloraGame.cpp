#include "VeloraGame.h"

#include "platform/core/GameObject.h"

namespace updraft {

VeloraGame::~VeloraGame() {
    if (Instance == this) Instance = nullptr;
}

void VeloraGame::attached() {
    Instance = this;
    dontDestroyOnLoad(gameObject());
}

void VeloraGame::saveProgressToServer() { ++backupsRequested; }

} // namespace updraft
