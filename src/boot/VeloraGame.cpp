#include "VeloraGame.h"

#include "backend/GameService.h"
#include "boot/NotificationCenter.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/io/Preferences.h"
#include "platform/services/Services.h"
#include "player/DataManager.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <memory>

namespace updraft {

VeloraGame::~VeloraGame() {
    if (Instance == this) GameService::onUserRecord = nullptr;
}

void VeloraGame::awake() {
    if (!claimInstance()) return;
    user.changedName = Preferences::device().getInt(changedNameKey);
    GameService::onUserRecord = [](const UserData& record) {
        if (Instance) Instance->keepUserRecord(record);
    };
}

void VeloraGame::update() {
    bool reachable = Services::current().reachability().isReachable();
    if (reachable && !networkWasReachable) {
        // The network came back: what is owed goes at once.
        retryAt = 0;
        retryDelay = firstRetrySeconds;
    }
    networkWasReachable = reachable;
    if (Time::realtimeSinceStartup() < retryAt || !hasPlayerToken()) return;
    if (isBackupHeld() && !isRestorePending() && !backupItem) {
        logLine("sending the progress backup that waited for the account or the server");
        sendBackup();
    }
    if (owedScore() > 0 && !scoreItem) sendOwedScore();
}

void VeloraGame::setReady(bool loadScene) {
    NotificationCenter::instance().PostNotification(Ready, this);
    if (performInitializationInSequence || !loadScene || isGameLoading) return;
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
    Preferences::device().setInt(backupHeldKey, 1);
    Preferences::device().save();
}

void VeloraGame::sendBackup() {
    // Cleared first: a file that cannot be read fails this backup once, not every frame.
    if (isBackupHeld()) {
        Preferences::device().deleteKey(backupHeldKey);
        Preferences::device().save();
    }
    PlayerData data = DataManager::Deserialize();
    user.currency = data.currency;
    user.dailyRewardDate = data.dailyRewardDate.value_or("");
    // The answers go to the app singleton of their time (Instance): a request outlives scenes.
    auto sent = std::make_shared<LoadingItemPtr>();
    *sent = backupItem = GameService::saveProgress(
        [sent](const ProgressResponse& answer) {
            logLine("progress backup answered: " + answer.result);
            if (Instance) Instance->settled(Instance->backupItem, *sent);
        },
        [sent](const std::string& text) {
            logLine("progress backup failed: " + text);
            if (!Instance) return;
            Instance->settled(Instance->backupItem, *sent);
            if (reachedServer(sent->get())) return;
            // Held again, unless a newer backup is already on its way with the same file.
            if (!Instance->backupItem) Instance->holdBackup("the server could not be reached; it is sent again later");
            Instance->retryLater();
        },
        data.toJson());
    // Leaving a screen stops the stoppable requests; an upload must survive that.
    if (backupItem) backupItem->stoppable = false;
}

void VeloraGame::submitScore(int64_t score) {
    // Owed from the start, so that a tab or app closed before the answer still sends it.
    if (score > owedScore()) {
        Preferences::device().setInt(scoreOwedKey,
                                     static_cast<int>(std::min<int64_t>(score, std::numeric_limits<int32_t>::max())));
        Preferences::device().save();
    }
    if (!scoreItem) sendOwedScore();
}

int64_t VeloraGame::owedScore() const { return std::max(0, Preferences::device().getInt(scoreOwedKey)); }

void VeloraGame::sendOwedScore() {
    int64_t score = owedScore();
    if (score <= 0) return;
    auto settle = [score] {
        // A better score made meanwhile stays owed.
        if (Preferences::device().getInt(scoreOwedKey) != score) return;
        Preferences::device().deleteKey(scoreOwedKey);
        Preferences::device().save();
    };
    auto sent = std::make_shared<LoadingItemPtr>();
    *sent = scoreItem = GameService::submitScore(
        "single", std::to_string(score),
        [sent, settle](const ServerResponse&) {
            settle();
            if (Instance) Instance->settled(Instance->scoreItem, *sent);
        },
        [sent, settle, score](const std::string& text) {
            if (Instance) Instance->settled(Instance->scoreItem, *sent);
            if (reachedServer(sent->get())) {
                logLine("score " + std::to_string(score) + " refused: " + text);
                settle();
                return;
            }
            logLine("score " + std::to_string(score) +
                    " not sent, the server could not be reached: it is sent again later");
            if (Instance) Instance->retryLater();
        });
    // Leaving the scene must not cancel the submission.
    if (scoreItem) scoreItem->stoppable = false;
}

void VeloraGame::settled(LoadingItemPtr& inFlight, const LoadingItemPtr& answered) {
    if (inFlight == answered) inFlight.reset();
    if (reachedServer(answered.get())) retryDelay = firstRetrySeconds;
}

void VeloraGame::retryLater() {
    retryAt = Time::realtimeSinceStartup() + retryDelay;
    retryDelay = std::min(lastRetrySeconds, retryDelay * 2);
}

bool VeloraGame::reachedServer(const LoadingItem* item) {
    if (!item) return false;
    long status = item->answerStatus;
    return status != 0 && status < 500 && status != 429;
}

LoadingItemPtr VeloraGame::loadProgressFromServer(std::function<void(bool)> callback) {
    Preferences::device().setInt(restorePendingKey, 1);
    Preferences::device().save();
    startRestore(std::move(callback));
    return restoreItem;
}

void VeloraGame::startRestore(std::function<void(bool)> callback) {
    restoreItem = GameService::getProgress(
        [this, callback](const ProgressResponse& answer) {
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
    if (prefs.hasKey(changedNameKey) && prefs.getInt(changedNameKey) == user.changedName) return;
    prefs.setInt(changedNameKey, user.changedName);
    prefs.save();
}

} // namespace updraft
