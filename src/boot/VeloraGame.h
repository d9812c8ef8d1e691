#pragma once

#include "platform/core/Singleton.h"

#include <cstdint>

namespace updraft {

// The app singleton on the persistent object "Game": the values that must outlive a load of a
// scene (interstitial pacing, the carry-over of a revived run) and the progress backup that
// every change of the player data asks for.
class VeloraGame : public PersistentSingleton<VeloraGame> {
public:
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

    void awake() override;

    // Sends the player data's JSON form to the backend as the progress backup. Until the
    // backend client is wired in, a request is only counted.
    virtual void saveProgressToServer();
    // How many backups were asked for since this instance was created.
    int progressBackupsRequested() const { return backupsRequested; }

private:
    int backupsRequested = 0;
};

} // namespace updraft
