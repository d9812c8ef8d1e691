#include "VeloraGame.h"

namespace updraft {

void VeloraGame::awake() { claimInstance(); }

void VeloraGame::saveProgressToServer() { ++backupsRequested; }

} // namespace updraft
