#include "VeloraGame.h"

#include "backend/GameService.h"
#include "boot/NotificationCenter.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/io/Preferences.h"
#include "platform/services/Services.h"
#include "player/DataManager.h"
#include "player/ProgressMerge.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <memory>
#include <optional>

namespace updraft {

namespace {

// The server's progress text as a record; none (logged) when it is not one.
std::optional<PlayerData> serverRecord(const std::string& text) {
    try {
        return PlayerData::fromJson(text);
    } catch (const std::exception& error) {
        logLine(std::string("the server's progress is not a player data record, the local file stays: ") +
                error.what());
        return std::nullopt;
    }
}

} // namespace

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
    bool reachable = Services::current().reachability().isReachable();
    if (reachable && !networkWasReachable) {
        // The network came back: what is owed goes at once.
        retryAt = 0;
        retryDelay = firstRetrySeconds;
    }
    networkWasReachable = reachable;
    if (Time::realtimeSinceStartup() < retryAt || !hasPlayerToken()) return;
    if (owedScore() > 0 && !scoreItem) sendOwedScore();
    if (!isBackupHeld() || isRestorePending() || backupItem) return;
    if (backupDeferred && ServerComponent::time() == sentSecond) return;
    if (!backupDeferred) logLine("sending the progress backup that waited for the account or the server");
    sendBackup();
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
    PlayerData data = DataManager::Deserialize();
    user.currency = data.currency;
    user.dailyRewardDate = data.dailyRewardDate.value_or("");
    SentBackup backup{Preferences::device().getString("playerToken"), data.toJson()};
    if (backup.token == sentBackup.token && backup.progress == sentBackup.progress) {
        logLine("progress backup not sent: the server has this progress already");
        backupDeferred = false;
        return;
    }
    // The same text signed in the same second is the same request, which the server refuses as
    // a replay: a change back to what was sent this second goes in the next one.
    int64_t second = ServerComponent::time();
    if (second != sentSecond) {
        sentSecond = second;
        sentThisSecond.clear();
    }
    if (std::find(sentThisSecond.begin(), sentThisSecond.end(), backup.progress) != sentThisSecond.end()) {
        if (!backupDeferred) logLine("progress backup waits a second: this progress was sent in this second");
        backupDeferred = true;
        Preferences::device().setInt(backupHeldKey, 1);
        Preferences::device().save();
        return;
    }
    backupDeferred = false;
    sentThisSecond.push_back(backup.progress);
    sentBackup = backup;
    // The answers go to the app singleton of their time (Instance): a request outlives scenes.
    auto sent = std::make_shared<LoadingItemPtr>();
    *sent = backupItem = GameService::saveProgress(
        [sent, backup](const ProgressResponse& answer) {
            logLine("progress backup answered: " + answer.result);
            if (answer.result != "success") forgetSentBackup(backup);
            if (Instance) Instance->settled(Instance->backupItem, *sent);
        },
        [sent, backup](const std::string& text) {
            logLine("progress backup failed: " + text);
            forgetSentBackup(backup);
            if (!Instance) return;
            Instance->settled(Instance->backupItem, *sent);
            if (reachedServer(sent->get())) return;
            // Held again, unless a newer backup is already on its way with the same file.
            if (!Instance->backupItem) Instance->holdBackup("the server could not be reached; it is sent again later");
            Instance->retryLater();
        },
        backup.progress);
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

void VeloraGame::forgetSentBackup(const SentBackup& failed) {
    if (!Instance) return;
    SentBackup& sent = Instance->sentBackup;
    if (sent.token == failed.token && sent.progress == failed.progress) sent = {};
}

LoadingItemPtr VeloraGame::loadProgressFromServer(std::function<void(bool)> callback) {
    Preferences& prefs = Preferences::device();
    std::string before;
    try {
        before = DataManager::Deserialize().toJson();
    } catch (const std::exception& error) {
        // An unreadable file holds nothing to keep: the server's progress replaces it whole.
        logLine(std::string("the player data cannot be read before the restore: ") + error.what());
    }
    prefs.setInt(restorePendingKey, 1);
    prefs.setString(restoreBaseKey, before);
    prefs.save();
    startRestore(std::move(callback));
    return restoreItem;
}

void VeloraGame::startRestore(std::function<void(bool)> callback) {
    restoreItem = GameService::getProgress(
        [this, callback](const ProgressResponse& answer) {
            bool restored = takeServerProgress(answer.progress);
            // The answer settles the restore even when its text was unusable: the local file
            // is then the only progress left, and backing it up loses nothing.
            Preferences::device().deleteKey(restorePendingKey);
            Preferences::device().deleteKey(restoreBaseKey);
            Preferences::device().save();
            if (callback) callback(restored);
        },
        [callback](const std::string& text) {
            logLine("progress restore failed, backups wait for the next try: " + text);
            if (callback) callback(false);
        });
}

bool VeloraGame::takeServerProgress(const std::string& text) {
    std::optional<PlayerData> before;
    std::optional<PlayerData> now;
    try {
        std::string kept = Preferences::device().getString(restoreBaseKey);
        if (!kept.empty()) before = PlayerData::fromJson(kept);
        now = DataManager::Deserialize();
    } catch (const std::exception&) {
        // Nothing readable to keep from the device: the server's progress as it is.
    }
    if (text.empty() || !before || !now || now->toJson() == before->toJson()) return parseProgress(text);
    std::optional<PlayerData> server = serverRecord(text);
    if (!server) return false;
    DataManager::Serialize(progressWithChangesSince(*server, *before, *now));
    logLine("the server's progress is restored with what was earned on this device since it was asked for");
    // The server has not seen what was earned here: the next frame backs the joined record up.
    Preferences::device().setInt(backupHeldKey, 1);
    Preferences::device().save();
    return true;
}

bool VeloraGame::parseProgress(const std::string& data) {
    if (data.empty()) return true;
    std::optional<PlayerData> record = serverRecord(data);
    if (!record) return false;
    DataManager::Serialize(*record);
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
