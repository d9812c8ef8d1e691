#include "CurrencyManager.h"

#include "boot/VeloraGame.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "player/DataManager.h"

#include <exception>
#include <string>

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
    // The balance is written by now; nothing after this point may fail the change.
    if (!VeloraGame::Instance) {
        logLine("gems: no app singleton, so this change of the balance is not backed up");
        return;
    }
    try {
        VeloraGame::Instance->saveProgressToServer();
    } catch (const std::exception& error) {
        logLine(std::string("gems: the progress backup failed: ") + error.what());
    }
}

} // namespace updraft
