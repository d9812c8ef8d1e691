#pragma once

#include "backend/LoadingItem.h"
#include "platform/core/Singleton.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace updraft {

struct UserData;

// What the app keeps of the player's account: the one-rename flag (from the backend's user
// record, kept across launches) and the balance and date of the last progress backup.
struct UserInfo {
    int32_t changedName = 0; // greater than 0 once the account has used its one rename
    int32_t currency = 0;
    std::string dailyRewardDate;
};

// The app singleton on the persistent object "Game": the values that must outlive a load of a
// scene (interstitial pacing, the carry-over of a revived run, the loading flag), the
// readiness notification and the progress backup that every change of the player data asks for.
//
// Backups go only to an account: without a player token, or while the server's progress is
// being restored onto the device, a backup is held (the hold is kept across launches) and the
// whole file is sent once both have cleared. A backup of what the server already has, or is
// being sent, is not sent again (one change often asks twice in a frame: its balance and its
// item), so the server never sees the same signed backup twice.
//
// A restore never overwrites progress made on the device since it was asked for, however many
// launches later its answer comes: what was earned and bought meanwhile joins the server's
// progress, and that goes back up as the next backup.
//
// Backups and scores that could not reach the server (no answer, or a 5xx or 429 one) are owed:
// kept across launches (a held backup; the best unsent score) and sent again, first after
// firstRetrySeconds, then at doubling intervals up to lastRetrySeconds, and at once when the
// device's network comes back. A refusal (any other answer) is not sent again.
class VeloraGame : public PersistentSingleton<VeloraGame> {
public:
    static constexpr const char* Ready = "Game.Ready";
    // Preferences of the app's own: the account's rename flag, a backup waiting for a token or
    // a restore, and a restore of the server's progress that has not succeeded yet.
    static constexpr const char* changedNameKey = "userChangedName";
    static constexpr const char* backupHeldKey = "progressBackupHeld";
    static constexpr const char* restorePendingKey = "progressRestorePending";
    // The device's player data (JSON) when the pending restore was asked for.
    static constexpr const char* restoreBaseKey = "progressRestoreBase";
    static constexpr const char* scoreOwedKey = "scoreUnsent";
    static constexpr double firstRetrySeconds = 5;
    static constexpr double lastRetrySeconds = 60;

    // Set when setReady starts loading "Game3"; never cleared, so the game scene is requested
    // at most once per process.
    bool isGameLoading = false;
    bool performInitializationInSequence = false;
    UserInfo user;

    // Interstitial pacing from the remote configuration; 0 or less switches a rule off.
    int32_t showAds = 0;               // restarts per interstitial
    int32_t show_ads_time_seconds = 0; // seconds of play per interstitial
    float inGameTime = 0;              // seconds of play since the last interstitial
    int32_t show_ads_non_skippable = 2;
    int32_t show_ads_skippable = 10;

    // A revived run carried across the reload of "Game3": set by the revive, read when the
    // scene starts, cleared by the next game over.
    static inline bool revive = false;
    static inline float revivedScore = 0;
    static inline float revivedGems = 0;
    static inline int32_t level = 0;

    // The one instance, created on an object named "Game" on first use.
    static VeloraGame& instance() { return ensure("Game"); }

    ~VeloraGame() override;
    void awake() override;
    // Sends a held backup once a token exists and no restore is pending, and what is owed.
    void update() override;

    // Posts "Game.Ready" with this object as sender; with `loadScene`, outside sequence mode,
    // the first call of the process also starts loading "Game3" in the background (unless it
    // is already the active scene).
    void setReady(bool loadScene);

    // Sends the player data file's JSON form to the backend as the progress backup, signed and
    // not stoppable; held instead while there is no token or a restore is pending.
    virtual void saveProgressToServer();
    // Submits a run's score to the boards, signed and not stoppable; owed until the server
    // answered (see above).
    void submitScore(int64_t score);
    // The best score not yet taken by the server; 0 when none is owed.
    int64_t owedScore() const;
    // Downloads the server's backup and writes it over the local file (with what the player
    // did on the device since this call joined to it), then reports through `callback`: true
    // when the answer came and the file now holds the server's progress (or the server holds
    // none), false on a failed request or a backup that is not a player data record. Backups
    // are held from this call until an answer has come; a failed request keeps them held, also
    // across launches, and the next backup asks again.
    LoadingItemPtr loadProgressFromServer(std::function<void(bool)> callback);
    // Writes a progress JSON text into the player data file; empty text changes nothing.
    // False (and the file untouched) when the text is not a player data record.
    bool parseProgress(const std::string& data);

    // Takes the rename flag from a user record of a backend answer and keeps it.
    void keepUserRecord(const UserData& record);

    bool isRestorePending() const;
    bool isBackupHeld() const;
    // How many backups were asked for since this instance was created.
    int progressBackupsRequested() const { return backupsRequested; }

private:
    static bool hasPlayerToken();
    void holdBackup(const char* reason);
    void sendBackup();
    void sendOwedScore();
    // After a send that did not reach the server: the next try waits, longer each time.
    void retryLater();
    // An answer (or a failure) of `answered`: no longer in flight; an answer resets the waits.
    void settled(LoadingItemPtr& inFlight, const LoadingItemPtr& answered);
    static bool reachedServer(const LoadingItem* item);
    void startRestore(std::function<void(bool)> callback);
    // Writes the server's progress text into the file as the restore's answer; see above.
    bool takeServerProgress(const std::string& text);
    void keepChangedName();

    // The backup the server holds or is being sent, for the account of `token`; empty when
    // not known.
    struct SentBackup {
        std::string token;
        std::string progress;
    };
    static void forgetSentBackup(const SentBackup& failed);

    int backupsRequested = 0;
    LoadingItemPtr restoreItem;
    SentBackup sentBackup;
    int64_t sentSecond = -1;                 // the signing second of the last backup sent
    std::vector<std::string> sentThisSecond; // the progress texts sent in that second
    bool backupDeferred = false;             // a held backup waits for the next second
    LoadingItemPtr backupItem;               // the backup in flight
    LoadingItemPtr scoreItem;                // the score in flight
    double retryAt = 0;                      // real seconds since start; owed sends wait until then
    double retryDelay = firstRetrySeconds;
    bool networkWasReachable = true;
};

} // namespace updraft
