/*
 * Reads the pop-up and menu singletons afresh on each call; a missing manager or panel counts as
 * not waiting, so scenes without them pass.
 */
#include "support/Waiting.h"

#include "boot/PopUpManager.h"
#include "menu/UiManager.h"
#include "platform/core/GameObject.h"

namespace updraft::test {

bool nothingWaits() {
    bool popUp = PopUpManager::Instance && PopUpManager::Instance->isShowing();
    bool menuLoading = UiManager::Instance && UiManager::Instance->loadingPanel &&
                       UiManager::Instance->loadingPanel->activeInHierarchy();
    return !popUp && !menuLoading;
}

} // namespace updraft::test
