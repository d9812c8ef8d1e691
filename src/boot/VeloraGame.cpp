/*
 * Decides when the player's progress may travel between the device and the backend. Two preference
 * keys serve as flags that survive a restart: one marks a backup that is owed, the other a restore
 * that no answer has settled yet. saveProgressToServer either sends at once or sets the first
 * flag, and update checks both flags and the token until the owed backup can go. The answer to a
 * restore clears the second flag, which in turn lets update send what was held.
 */
#include "VeloraGame.h"

#include "backend/GameService.h"
#include "boot/NotificationCenter.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/io/Preferences.h"
#include "player/DataManager.h"

#include <exception>

namespace updraft {

VeloraGame::~VeloraGame() {
    // Only the registered instance unhooks the callback; a duplicate that failed to claim the slot
    // must leave the live one's hook in place when it is destroyed.
    if (Instance == this) GameService::onUserRecord = nullptr;
}

void VeloraGame::awake() {
    if (!claimInstance()) return;
    user.changedName = Preferences::device().getInt(changedNameKey);
    // Captures nothing and looks Instance up at call time, so an answer that arrives when there is
    // no instance is dropped.
    GameService::onUserRecord = [](const UserData& record) {
        if (Instance) Instance->keepUserRecord(record);
    };
}

void VeloraGame::update() {
    if (isBackupHeld() && !isRestorePending() && hasPlayerToken()) {
        logLine("sending the progress backup that waited for the account");
        sendBackup();
    }
}

void VeloraGame::setReady(bool loadScene) {
    // Posted on every call, ahead of the guards below, so listeners are told even when no scene
    // load follows.
    NotificationCenter::instance().PostNotification(Ready, this);
    if (performInitializationInSequence || !loadScene || isGameLoading) return;
    // Set even if "Game3" is already active, so later calls do not load it either.
    isGameLoading = true;
    if (SceneManager::activeScene().name() != "Game3") SceneManager::loadSceneAsync("Game3");
}

bool VeloraGame::hasPlayerToken() { return !Preferences::device().getString("playerToken").empty(); }

bool VeloraGame::isRestorePending() const { return Preferences::device().hasKey(restorePendingKey); }

bool VeloraGame::isBackupHeld() const { return Preferences::device().hasKey(backupHeldKey); }

void VeloraGame::saveProgressToServer() {
    ++backupsRequested;
    keepChangedName();
    if (isRestorePending()) {
        holdBackup("the server's progress is being restored first");
        // The pending flag with no item (a restore left over from an earlier launch) or with a
        // completed one means that no request is under way, so the download is asked for again.
        // One still running is left to finish.
        if (!restoreItem || restoreItem->completed) {
            startRestore({});
            if (restoreItem) restoreItem->stoppable = false;
        }
        return;
    }
    if (!hasPlayerToken()) {
        holdBackup("no player token yet");
        return;
    }
    sendBackup();
}

void VeloraGame::holdBackup(const char* reason) {
    logLine(std::string("progress backup not sent: ") + reason);
    // Only the key's presence is tested, so several held requests collapse into one backup.
    Preferences::device().setInt(backupHeldKey, 1);
    Preferences::device().save();
}

void VeloraGame::sendBackup() {
    // Cleared first: a file that cannot be read fails this backup once, not every frame.
    if (isBackupHeld()) {
        Preferences::device().deleteKey(backupHeldKey);
        Preferences::device().save();
    }
    // Read at the moment of sending, so a backup that was held carries the progress as it is now,
    // not as it was when asked for.
    PlayerData data = DataManager::Deserialize();
    user.currency = data.currency;
    user.dailyRewardDate = data.dailyRewardDate.value_or("");
    LoadingItemPtr item = GameService::saveProgress(
        [](const ProgressResponse& answer) { logLine("progress backup answered: " + answer.result); },
        [](const std::string& text) { logLine("progress backup failed: " + text); }, data.toJson());
    // Leaving a screen stops the stoppable requests; an upload must survive that.
    if (item) item->stoppable = false;
}

LoadingItemPtr VeloraGame::loadProgressFromServer(std::function<void(bool)> callback) {
    // Saved before the request goes out: if the app closes midway, the next launch still finds the
    // restore pending and does not send the local file over the server's copy.
    Preferences::device().setInt(restorePendingKey, 1);
    Preferences::device().save();
    startRestore(std::move(callback));
    return restoreItem;
}

void VeloraGame::startRestore(std::function<void(bool)> callback) {
    restoreItem = GameService::getProgress(
        [this, callback](const ProgressResponse& answer) {
            // The file is written before the flag is cleared, so a backup released by the clearing
            // reads the restored progress.
            bool restored = parseProgress(answer.progress);
            // The answer settles the restore even when its text was unusable: the local file
            // is then the only progress left, and backing it up loses nothing.
            Preferences::device().deleteKey(restorePendingKey);
            Preferences::device().save();
            if (callback) callback(restored);
        },
        [callback](const std::string& text) {
            logLine("progress restore failed, backups wait for the next try: " + text);
            if (callback) callback(false);
        });
}

bool VeloraGame::parseProgress(const std::string& data) {
    if (data.empty()) return true;
    PlayerData record;
    // Parsed into a local record first; Serialize is reached only if that succeeded, so a bad text
    // never touches the file.
    try {
        record = PlayerData::fromJson(data);
    } catch (const std::exception& error) {
        logLine(std::string("the server's progress is not a player data record, the local file stays: ") +
                error.what());
        return false;
    }
    DataManager::Serialize(record);
    return true;
}

void VeloraGame::keepUserRecord(const UserData& record) {
    if (!record.changedName) return;
    user.changedName = *record.changedName;
    keepChangedName();
}

void VeloraGame::keepChangedName() {
    Preferences& prefs = Preferences::device();
    // Skips the save when nothing changed. Testing for the key as well means that a value of 0 is
    // still written the first time.
    if (prefs.hasKey(changedNameKey) && prefs.getInt(changedNameKey) == user.changedName) return;
    prefs.setInt(changedNameKey, user.changedName);
    prefs.save();
}

} // namespace updraft
