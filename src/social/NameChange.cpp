/*
 * Carries a rename from the input field to the backend and brings device, pop-ups and screen in
 * line with the answer. saveName checks the text, keeps its normal form in pending and sends it;
 * the answer goes to changeNameSuccess or changeNameFailure, and the retry prompt leads back to
 * saveName. The request callbacks hold a weak_ptr to lifetime and test it before they touch this
 * object, because an answer can come after the screen has gone.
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

// Sets the mark both in the running game's user and on the device. Without a VeloraGame neither is
// written.
void markRenameUsed() {
    if (!VeloraGame::Instance) return;
    VeloraGame::Instance->user.changedName = 1;
    Preferences& prefs = Preferences::device();
    prefs.setInt(VeloraGame::changedNameKey, 1);
    prefs.save();
}

void storeName(const std::string& name) {
    Preferences& prefs = Preferences::device();
    prefs.setString("name", name);
    prefs.save();
}

} // namespace

NameChange::NameChange(Screen screen) : screen(std::move(screen)) {}

bool NameChange::saveName() {
    const std::string text = screen.fieldText ? screen.fieldText() : std::string();
    // The normal form is compared, so a text that differs from the stored name only in what
    // normal() evens out is not sent.
    if (text.empty() || PlayerName::normal(text) == Preferences::device().getString("name")) return false;
    // A name the backend would refuse is refused here, before anything is sent.
    if (std::string fault = PlayerName::fault(text); !fault.empty()) {
        refused(fault);
        return false;
    }
    pending = PlayerName::normal(text);
    // Shown before sending: if the answer came during send(), a later "Loading" would cover its
    // result.
    showLoading();
    send();
    return true;
}

void NameChange::send() {
    std::weak_ptr<int> alive = lifetime;
    GameService::setPlayerName(
        pending,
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
        // The result text stands in for the error message, so it is sorted like any other failure.
        changeNameFailure(response.result);
        return;
    }
    hidePopUp();
    // The name as the server keeps it.
    storeName(response.data && !response.data->name.empty() ? response.data->name : pending);
    // Follows storeName and precedes the progress save and renamed(), so both run with the new
    // name stored and the rename marked used.
    markRenameUsed();
    if (VeloraGame::Instance) VeloraGame::Instance->saveProgressToServer();
    if (screen.renamed) screen.renamed();
}

void NameChange::changeNameFailure(const std::string& message) {
    hidePopUp();
    // The server refused the name or the rename itself: sending it again cannot help.
    if (PlayerName::isRefusal(message)) {
        refused(message);
        return;
    }
    if (message == usedRenameMessage) {
        // The stored name goes back on screen at once; fetchServerName may replace it when its
        // answer arrives.
        markRenameUsed();
        if (screen.showStored) screen.showStored();
        fetchServerName();
        refused(LanguageManager::text("name.renameUsed", "This account has already changed its name."), screen.renamed);
        return;
    }
    if (!PopUpManager::Instance) return;
    std::weak_ptr<int> alive = lifetime;
    PopUpManager::Instance->showPrompt(
        LanguageManager::text("popup.connection", connectionPrompt), LanguageManager::text("popup.retry", "RETRY"),
        [this, alive] {
            if (alive.expired()) return;
            // The prompt closes first, since saveName may open "Loading" or a refusal that a later
            // hide would close.
            hidePopUp();
            saveName();
        },
        [this, alive] {
            hidePopUp();
            if (!alive.expired() && screen.showStored) screen.showStored();
        });
}

void NameChange::fetchServerName() {
    std::weak_ptr<int> alive = lifetime;
    GameService::getPlayerProfile(
        [this, alive](const PlayerInfo& response) {
            if (response.result != "success" || !response.data || response.data->name.empty()) return;
            // Stored even when the owner is gone: only the device's preferences are touched here.
            storeName(response.data->name);
            if (!alive.expired() && screen.showStored) screen.showStored();
        },
        [](const std::string& message) { logLine("the server's name could not be read: " + message); });
}

void NameChange::refused(const std::string& message, std::function<void()> then) {
    logLine("rename refused: " + message);
    if (!PopUpManager::Instance) return;
    auto close = [then] {
        hidePopUp();
        if (then) then();
    };
    PopUpManager::Instance->showPrompt(PlayerName::shown(message), LanguageManager::text("popup.ok", "OK"), close,
                                       close);
}

} // namespace updraft
