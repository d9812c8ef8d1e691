/*
 * Takes a rename from the typed text to the server's answer. saveName() filters the text, stores
 * it and calls send(); the answer ends in changeNameSuccess(), which runs the renamed callback, or
 * in changeNameFailure(), which either explains a final refusal or offers a retry that calls
 * send() again. One pop-up serves for loading, refusal and retry, so each step hides the last
 * before it shows its own.
 */
#include "NameChange.h"

#include "backend/AccountRecords.h"
#include "backend/GameService.h"
#include "boot/PlayerName.h"
#include "boot/PopUpManager.h"
#include "boot/VeloraGame.h"
#include "localisation/LanguageManager.h"
#include "platform/core/Log.h"
#include "platform/io/Preferences.h"

namespace updraft {

namespace {

void hidePopUp() {
    if (PopUpManager::Instance) PopUpManager::Instance->hide();
}

void showLoading() {
    if (PopUpManager::Instance)
        PopUpManager::Instance->show(LanguageManager::text("popup.loadingShort", "Loading"), false, "YES", "NO",
                                     nullptr, nullptr);
}

// Records the used rename both in the running game's user and on the device, and saves at once.
// Without a VeloraGame neither is written.
void markRenameUsed() {
    if (!VeloraGame::Instance) return;
    VeloraGame::Instance->user.changedName = 1;
    Preferences& prefs = Preferences::device();
    prefs.setInt(VeloraGame::changedNameKey, 1);
    prefs.save();
}

} // namespace

NameChange::NameChange(std::function<std::string()> currentText, std::function<void()> renamed)
    : currentText(std::move(currentText)), renamed(std::move(renamed)) {}

// True means only that a request was sent, not that the server accepted the name. Empty, unchanged
// and refused texts give false and send nothing.
bool NameChange::saveName() {
    const std::string text = currentText();
    Preferences& prefs = Preferences::device();
    if (text.empty() || text == prefs.getString("name")) return false;
    // A name the backend would refuse is refused here, before it replaces the stored one.
    if (std::string fault = PlayerName::fault(text); !fault.empty()) {
        refused(fault);
        return false;
    }
    prefs.setString("name", text);
    showLoading();
    send();
    prefs.save();
    return true;
}

void NameChange::send() {
    // The answer may come after this object is gone. Both handlers hold a weak pointer to lifetime
    // and test it before they touch any member.
    std::weak_ptr<int> alive = lifetime;
    GameService::setPlayerName(
        currentText(),
        [this, alive](const PlayerInfo& response) {
            if (!alive.expired()) changeNameSuccess(response);
        },
        [this, alive](const std::string& message) {
            if (!alive.expired()) changeNameFailure(message);
        });
}

void NameChange::changeNameSuccess(const PlayerInfo& response) {
    // An answer that is not a success is no rename.
    if (response.result != "success") {
        changeNameFailure(response.result);
        return;
    }
    hidePopUp();
    markRenameUsed();
    if (VeloraGame::Instance) VeloraGame::Instance->saveProgressToServer();
    // Runs last, because the callback may load another scene, as ChangeNameManager's does, and
    // this object may not outlive that.
    if (renamed) renamed();
}

// Sorts failures into three: a refused name, a rename already used, and anything else, which is
// treated as a connection problem and can be retried. Answers whose result is not "success" come
// through here as well.
void NameChange::changeNameFailure(const std::string& message) {
    hidePopUp();
    // The server refused the name or the rename itself: sending it again cannot help.
    if (PlayerName::isRefusal(message)) {
        refused(message);
        return;
    }
    if (message == usedRenameMessage) {
        // The server knows of a rename that this device may not have recorded, so the local flag
        // is brought into line.
        markRenameUsed();
        refused(LanguageManager::text("name.renameUsed", "This account has already changed its name."));
        return;
    }
    if (!PopUpManager::Instance) return;
    std::weak_ptr<int> alive = lifetime;
    // The prompt can stay open longer than this object lives, so the retry makes the same lifetime
    // test as the request handlers.
    PopUpManager::Instance->showPrompt(LanguageManager::text("popup.connection", connectionPrompt),
                                       LanguageManager::text("popup.retry", "RETRY"), [this, alive] {
                                           if (alive.expired()) return;
                                           hidePopUp();
                                           showLoading();
                                           send();
                                       });
}

// The log gets the raw message, the player the text from PlayerName::shown(). The OK button only
// closes the prompt and captures nothing, so it needs no lifetime test.
void NameChange::refused(const std::string& message) {
    logLine("rename refused: " + message);
    if (PopUpManager::Instance)
        PopUpManager::Instance->showPrompt(PlayerName::shown(message), LanguageManager::text("popup.ok", "OK"),
                                           [] { hidePopUp(); });
}

} // namespace updraft
