#pragma once

#include "backend/ConfigRecords.h"
#include "backend/LoadingItem.h"
#include "platform/core/Component.h"

#include <map>
#include <string>

namespace updraft {

class Button;
class GameObject;

// The boot scene's first step: fixes the frame pacing, gives a first-time player a fresh
// player data file, resets the per-launch counters, asks the backend for the remote
// configuration (at most timeoutSeconds, counted in frames' real time) and stores its
// interstitial pacing on the app singleton, then starts the game-services sign-in, which
// chooses the next scene.
class Splash : public Component {
public:
    // Scene values.
    GameObject* downloadPanel = nullptr; // a panel offering a download; never shown by code
    Button* downloadButton = nullptr;    // wired to downloadClicked
    float timeoutSeconds = 7;
    std::string url; // what downloadClicked opens
    bool performInitializationInSequence = false;

    float timer = 0;              // seconds waited for the configuration
    bool checkForTimeout = false; // the timer runs only while this is true
    LoadingItemPtr currentItem;   // the configuration request

    void start() override;
    // Counts the wait and gives up on the configuration at timeoutSeconds.
    void update() override;

    void downloadClicked();
    void gotConfigs(const ConfigResponse& response);
    void onErrorConfigs(const std::string& response);

    // The answer's entries by key, in order: a later entry replaces an earlier one.
    static std::map<std::string, std::string> parseConfig(const ConfigResponse& response);

    // True once the configuration step is over and the sign-in was started.
    bool hasStartedSignIn() const { return signInStarted; }

private:
    static void seedFirstLaunch();
    void startSignIn();

    bool signInStarted = false;
};

} // namespace updraft
