#include "CurrencyManager.h"

#include "boot/VeloraGame.h"
#include "platform/core/GameObject.h"
#include "player/DataManager.h"

#include <stdexcept>

namespace updraft {

CurrencyManager::~CurrencyManager() {
    if (Instance == this) Instance = nullptr;
}

void CurrencyManager::attached() {
    // A later instance replaces an earlier one; nothing checks for duplicates.
    Instance = this;
    dontDestroyOnLoad(gameObject());
}

int32_t CurrencyManager::getGems() const { return DataManager::Deserialize().currency; }

void CurrencyManager::setGems(int32_t gems) {
    PlayerData data = DataManager::Deserialize();
    data.currency = gems;
    DataManager::Serialize(data);
    // The balance is written by now; a missing app singleton only loses the backup.
    if (!VeloraGame::Instance) throw std::logic_error("no VeloraGame to back up the progress");
    VeloraGame::Instance->saveProgressToServer();
}

} // namespace updraft
