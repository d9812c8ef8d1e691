#pragma once

#include "platform/services/HouseAdService.h"

namespace updraft::test {

// House ads on short clocks, so that tests see a whole ad in a few simulated seconds: the
// configuration and a load in fractions of a second, an interstitial closable after 2 s, a
// rewarded video of 6 s closable after 3.
inline HouseAdSettings quickHouseAds() {
    HouseAdSettings settings;
    settings.configurationSeconds = 0.1;
    settings.loadSeconds = 0.2;
    settings.interstitialCloseAfterSeconds = 2;
    settings.rewardedSeconds = 6;
    settings.rewardedCloseAfterSeconds = 3;
    return settings;
}

} // namespace updraft::test
